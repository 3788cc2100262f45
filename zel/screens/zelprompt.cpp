#include "zelprompt.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "inputline.h"
#include "menus.h"
#include "modal.h"
#include "zelcolors.h"
#include "zelhist.h"
#include "zelopt.h"
#include "zelsignal.h"
#include "zelview.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int EDIT_BUFFER = 1023;

// The history id whose texts the Page Up/Page Down hook offers.
int prompt_id = 0;

} // namespace

int history_menu(int x, int y, const char *title, int id)
{
    if (history_count(id) == 0)
        return -1;
    StringArray rows(16, 16);
    for (int n = 0; const char *t = history_get(id, n); n++) {
        String row;
        row.format("%d ", (n + 1) % 10);
        row.append(t);
        rows.append(row.c_text());
    }
    return pick_box(x, y, title, rows, 0, menu_look);
}

// ---------------------------------------------------------------- prompts

int current_prompt_id()
{
    return prompt_id;
}

namespace {

// Page Up / Page Down in a prompt: pick an earlier input of this prompt.
void history_hook(int key, String &text, int &pos)
{
    if (prompt_id <= 0 || (key != KC_PGUP && key != KC_PGDN))
        return;
    con_cursor_hide();
    int row = history_menu(5, 5, "Line History", prompt_id);
    con_cursor_show();
    // The box leaves its rows over the list, whatever the prompt ends with.
    redraw_request = 2;
    const char *chosen = history_get(prompt_id, row);
    if (!chosen)
        return;
    text = chosen;
    text.trim();
    pos = text.length();
}

} // namespace

bool prompt_line(const char *prompt, String &text, int id, int x, int y)
{
    if (x < 0)
        x = 1;
    int width = con_max_x() - x - 3;

    if (prompt && *prompt)
        status_line1(prompt, STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    prompt_id = id;
    if (text.length() == 0 && history_count(id) > 0)
        text = history_get(id, 0);

    String work = text;
    work.truncate(EDIT_BUFFER);
    int accepted = edit_line(x, y, width, width, work, history_hook);
    text = work;

    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    prompt_id = 0;
    if (accepted != 1)
        return false;
    history_add(id, text.c_text());
    return true;
}

namespace {

// Holds the kept keys while the break question waits, also when the wait
// ends by an exception.
struct KeptKeysHeld {
    KeptKeysHeld() { con_hold_kept_keys(true); }
    ~KeptKeysHeld() { con_hold_kept_keys(false); }
    KeptKeysHeld(const KeptKeysHeld &) = delete;
    KeptKeysHeld &operator=(const KeptKeysHeld &) = delete;
};

} // namespace

bool esc_break()
{
    check_signal();
    int first = con_poll_key();
    if (first == -1)
        return false;
    if (first == KC_RESIZE) {
        modal_resized();
        return false;
    }
    // Any other key was typed for what comes after the operation.
    if (first != KC_ESC) {
        con_keep_key(first);
        return false;
    }
    status_line2("Press ENTER to cancel or other key to continue...", STATUS_ATTR);
    KeptKeysHeld held;
    int key = modal_read_key();
    status_line2("", STATUS_ATTR);
    return key == KC_ENTER;
}

namespace {

struct KeyQuestion : ModalScreen {
    const char *message;
    const char *keys;
    int answer = 0;

    KeyQuestion(const char *m, const char *k) : message(m), keys(k) {}
    void draw() override { status_line1(message, STATUS_ATTR); }
    bool key(int k) override
    {
        answer = k;
        return k != 0 && k < 256 && std::strchr(keys, (char)k);
    }
};

} // namespace

int wait_key_in(const char *message, const char *keys)
{
    KeyQuestion question(message, keys);
    run_modal(question);
    return question.answer;
}

void alert_beep()
{
    if (opt.allow_beep)
        con_bell();
}
