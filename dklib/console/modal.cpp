#include "modal.h"

#include "console.h"

#include <vector>

namespace {

ModalBackdrop backdrop_hook = nullptr;

// The open screens, the outermost first.
std::vector<ModalScreen *> open_screens;

// Keeps the stack right when a handler leaves by an exception (a test's
// memory console ends that way when its keys run out).
struct OpenScreen {
    explicit OpenScreen(ModalScreen &s) { open_screens.push_back(&s); }
    ~OpenScreen() { open_screens.pop_back(); }
    OpenScreen(const OpenScreen &) = delete;
    OpenScreen &operator=(const OpenScreen &) = delete;
};

struct KeyWait : ModalScreen {
    void (*paint)();
    int got = 0;

    explicit KeyWait(void (*p)()) : paint(p) {}
    void draw() override
    {
        if (paint)
            paint();
    }
    bool key(int k) override
    {
        got = k;
        return true;
    }
};

} // namespace

void modal_set_backdrop(ModalBackdrop backdrop)
{
    backdrop_hook = backdrop;
}

void modal_resized()
{
    if (backdrop_hook)
        backdrop_hook();
    for (ModalScreen *s : open_screens) {
        s->relayout();
        s->draw();
    }
}

void run_modal(ModalScreen &screen)
{
    OpenScreen open(screen);
    for (;;) {
        screen.draw();
        int k = con_read_key();
        if (k == KC_RESIZE) {
            modal_resized();
            continue;
        }
        if (screen.key(k)) {
            if (is_mouse_key(k))
                con_mouse_press_used();
            return;
        }
    }
}

int modal_read_key(void (*draw)())
{
    KeyWait wait(draw);
    run_modal(wait);
    return wait.got;
}
