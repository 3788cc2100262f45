#include "inputline.h"

#include "console.h"
#include "dkstring.h"
#include "lineedit.h"
#include "modal.h"
#include "textcells.h"

#include <cstring>

namespace {

bool has_room(const LineEdit &e)
{
    return text_code_points(e.text.c_text(), e.text.length()) < EDIT_LINE_TYPING_LIMIT;
}

bool is_typed(int key, const LineEdit &e)
{
    return key >= 32 && key <= 128 && has_room(e);
}

struct InputLine : ModalScreen {
    int x, y;
    LineEdit edit;
    KeyGather gather;
    EditLineHandler handler;
    int result = 0;

    void draw() override { line_edit_draw(edit, x, y < 0 ? con_max_y() : y); }

    // The field first, so that the caller's handler can redraw the rest of
    // its screen around it.
    void relayout() override
    {
        draw();
        call_handler(KC_RESIZE);
    }

    void call_handler(int key)
    {
        if (!handler)
            return;
        int pos = edit.cur.pos;
        handler(key, edit.text, pos);
        if (pos != edit.cur.pos)
            line_edit_cursor(edit, pos);
    }

    // A typed UTF-8 character goes in whole; its keys reach the handler
    // after it, as a typed key does.
    void type_gathered()
    {
        if (has_room(edit))
            line_edit_type_char(edit, gather.bytes, gather.len);
        for (int i = 0; i < gather.len; i++)
            call_handler((signed char)gather.bytes[i]);
    }

    bool key(int k) override
    {
        // A click is no typing, and leaves the untouched text as it is.
        if (is_mouse_key(k))
            return false;
        return gather_keys(
            gather, k, [&](const char *, int) { type_gathered(); }, [&](int c) { return one_key(c); });
    }

    bool one_key(int k)
    {
        if (is_typed(k, edit)) {
            line_edit_type(edit, k);
            call_handler(k);
            return false;
        }
        if (edit.first_key) {
            // The field takes the editing colour before the key acts, also
            // when the key ends the edit.
            edit.first_key = 0;
            draw();
        }
        if (k == KC_ESC || k == KC_ENTER) {
            result = k == KC_ENTER;
            return true;
        }
        if (!line_edit_key(edit, k))
            call_handler(k);
        return false;
    }
};

} // namespace

int edit_line(int x, int y, int max_len, int width, String &text, EditLineHandler handler)
{
    InputLine line;
    line.x = x;
    line.y = y;
    line.handler = handler;
    line_edit_start(line.edit, text, width, max_len);
    con_cursor_show();
    run_modal(line);
    con_cursor_hide();
    if (line.result == 1)
        text = line.edit.text;
    return line.result;
}

int edit_line(int x, int y, int max_len, int width, char *text, EditLineHandler handler)
{
    String s(text);
    int r = edit_line(x, y, max_len, width, s, handler);
    if (r == 1)
        std::strcpy(text, s.c_text());
    return r;
}
