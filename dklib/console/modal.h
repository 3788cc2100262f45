// The modal key loop. Every screen that takes the keys for a while (menus,
// prompts, questions, and later the full-screen views) runs on it: draw,
// read a key, and on a new terminal size lay out and redraw what lies
// beneath first, then the screen itself; every other key goes to the
// screen's handler, which says whether it is done.
#pragma once

class ModalScreen {
public:
    virtual ~ModalScreen() = default;
    // Paints the screen over whatever lies beneath it.
    virtual void draw() = 0;
    // The terminal has a new size; draw follows.
    virtual void relayout() {}
    // Any key but the resize code; true when the screen is done.
    virtual bool key(int k) = 0;
};

// Runs the screen until its handler says it is done. Screens opened from a
// handler nest: a resize redraws every open one, the outermost first.
void run_modal(ModalScreen &screen);

// What lies beneath every modal screen (the application's main screen,
// laid out for the current size). Set once by the application; without
// one a resize redraws only the open screens.
using ModalBackdrop = void (*)();
void modal_set_backdrop(ModalBackdrop backdrop);

// After a resize outside a modal loop (a long operation that polls for
// keys) or inside one: the backdrop, then every open screen laid out again
// and drawn, the outermost first.
void modal_resized();

// Waits for the first key that is not the resize code; draw (when given)
// repaints the caller's own text over the backdrop after a resize.
int modal_read_key(void (*draw)() = nullptr);
