/*
 * Runs a one-line text field as a loop of draw, read a key, act, until Enter or Esc ends it.
 * Printable keys change a working copy, editing keys go through edit_key, and the handler sees
 * typed keys, resizes and whatever edit_key turned down. The caller's text is written only on
 * Enter.
 */
#include "inputline.h"

#include "console.h"
#include "scroll.h"

#include <cstring>

namespace {

struct EditState {
    int x, y, width;
    String work;
    ScrollRange cur;
    int insert_mode = 1;
    int first_key = 1;
};

void draw(EditState &s)
{
    String shown;
    shown.assign_substr(s.work.c_text(), s.cur.page, s.width);
    shown.pad(-s.width, ' ');
    String field = " ";
    field += shown;
    field += " ";
    if (s.cur.page > 0)
        field.set_char(0, '<');
    if (s.work.length() > s.cur.page + s.width)
        field.set_char(field.length() - 1, '>');
    con_put_at(s.x, s.y, field.c_text(), s.first_key ? EDIT_LINE_FIRST_ATTR : EDIT_LINE_ATTR);
    // The extra cell is the left marker, so the first shown character sits at x + 1.
    con_goto(s.x + (s.cur.pos - s.cur.page) + 1, s.y);
}

bool is_typed(int key, const EditState &s)
{
    return key >= 32 && key <= 128 && s.work.length() <= EDIT_LINE_TYPING_LIMIT - 1;
}

void type_char(EditState &s, int key)
{
    if (s.first_key) {
        s.work.assign("");
        s.cur.go(0);
        s.first_key = 0;
    }
    if (!s.insert_mode)
        s.work.erase(s.cur.pos, 1);
    s.work.insert_char(s.cur.pos, char(key));
    s.cur.down();
}

// The editing keys; false when the key is not one of them (or does nothing
// where the cursor stands), so that it goes to the handler.
bool edit_key(EditState &s, int key)
{
    int len = s.work.length();
    switch (key) {
    case KC_BACKSPACE:
        if (s.cur.pos <= 0)
            return false;
        // The cursor steps back first, so the erase hits the character that stood before it.
        s.cur.up();
        s.work.erase(s.cur.pos, 1);
        return true;
    case KC_INS:
        s.insert_mode = !s.insert_mode;
        return true;
    case KC_LEFT:
        // Left counts as handled even at the start, where up() clamps to 0, so the handler never
        // sees it; Right at the end of the text does reach the handler.
        s.cur.up();
        return true;
    case KC_RIGHT:
        if (s.cur.pos >= len)
            return false;
        s.cur.down();
        return true;
    case KC_HOME:
        s.cur.go(0);
        return true;
    case KC_END:
        s.cur.go(len);
        return true;
    case KC_DEL:
        if (s.cur.pos >= len)
            return false;
        s.work.erase(s.cur.pos, 1);
        return true;
    default:
        return false;
    }
}

void call_handler(EditState &s, EditLineHandler handler, int key)
{
    if (!handler)
        return;
    // The handler works on a copy of the cursor. go() runs only when that copy changed, because it
    // snaps the window to a multiple of the width and would make an untouched field jump.
    int pos = s.cur.pos;
    handler(key, s.work, pos);
    if (pos != s.cur.pos)
        s.cur.go(pos);
}

} // namespace

int edit_line(int x, int y, int max_len, int width, String &text, EditLineHandler handler)
{
    EditState s;
    s.x = x;
    s.y = y;
    s.width = width > 0 ? width : 1;
    s.work = text;
    // Smooth scrolling without wrap. The go() below then picks the first page: a text of 25
    // characters in a width of 10 opens at page 20 with the cursor in the sixth character cell.
    s.cur = {1, 0, 0, max_len, 0, 0, s.width};
    s.cur.go(s.work.length());
    con_cursor_show();
    int result = -1;
    while (result < 0) {
        draw(s);
        int key = con_read_key();
        if (key == KC_RESIZE) {
            draw(s);
            call_handler(s, handler, key);
            continue;
        }
        if (is_typed(key, s)) {
            type_char(s, key);
            call_handler(s, handler, key);
            continue;
        }
        if (s.first_key) {
            // The field takes the editing colour before the key acts, also
            // when the key ends the edit.
            s.first_key = 0;
            draw(s);
        }
        if (key == KC_ESC) {
            result = 0;
        } else if (key == KC_ENTER) {
            text = s.work;
            result = 1;
        } else if (!edit_key(s, key)) {
            // Esc and Enter are taken before this point, so the handler is not called for them.
            call_handler(s, handler, key);
        }
    }
    con_cursor_hide();
    return result;
}

int edit_line(int x, int y, int max_len, int width, char *text, EditLineHandler handler)
{
    String s(text);
    int r = edit_line(x, y, max_len, width, s, handler);
    // Cancelling returns 0 and leaves the caller's buffer as it was.
    if (r == 1)
        std::strcpy(text, s.c_text());
    return r;
}
