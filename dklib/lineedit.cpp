/*
 * Keeps a text and its scrolling cursor in step for one field, with no loop of its own: the caller
 * starts the record, then passes keys in and draws after them. Every text change here is paired
 * with a cursor move or happens at the cursor, so the window follows.
 */
#include "lineedit.h"

#include "console.h"
#include "inputline.h"

void line_edit_start(LineEdit &e, const String &text, int width, int max_pos)
{
    e.text = text;
    e.cur = {1, 0, 0, max_pos, 0, 0, width > 0 ? width : 1};
    e.cur.go(e.text.length());
}

void line_edit_cursor(LineEdit &e, int n)
{
    e.cur.go(n);
}

void line_edit_type(LineEdit &e, int ch)
{
    // The old text goes before the room check, so a full untouched field still accepts its first
    // character.
    if (e.first_key) {
        e.text.assign("");
        e.cur.go(0);
        e.first_key = 0;
    }
    // A full field takes no more: at its end the cursor cannot move on,
    // and every further character would go in before the last one.
    bool replace = !e.insert_mode && e.cur.pos < e.text.length();
    // Overwriting keeps the length, so only the cursor's place counts; inserting needs room. With
    // max 5 and "abcde", overwriting at 2 works, while inserting at 2 or typing at 5 changes
    // nothing.
    if (replace ? e.cur.pos >= e.cur.max : e.text.length() >= e.cur.max)
        return;
    if (replace)
        e.text.erase(e.cur.pos, 1);
    e.text.insert_char(e.cur.pos, char(ch));
    e.cur.down();
}

bool line_edit_key(LineEdit &e, int key)
{
    // first_key stays as it is here; only typing clears it, so a caller that wants an editing key
    // to keep the old text clears it itself.
    int len = e.text.length();
    switch (key) {
    case KC_BACKSPACE:
        if (e.cur.pos <= 0)
            return false;
        e.cur.up();
        e.text.erase(e.cur.pos, 1);
        return true;
    case KC_INS:
        e.insert_mode = !e.insert_mode;
        return true;
    case KC_LEFT:
        e.cur.up();
        return true;
    case KC_RIGHT:
        if (e.cur.pos >= len)
            return false;
        e.cur.down();
        return true;
    case KC_HOME:
        e.cur.go(0);
        return true;
    case KC_END:
        e.cur.go(len);
        return true;
    case KC_DEL:
        if (e.cur.pos >= len)
            return false;
        e.text.erase(e.cur.pos, 1);
        return true;
    default:
        return false;
    }
}

void line_edit_draw(const LineEdit &e, int x, int y)
{
    int width = e.cur.page_size;
    String shown;
    shown.assign_substr(e.text.c_text(), e.cur.page, width);
    shown.pad(-width, ' ');
    String field = " ";
    field += shown;
    field += " ";
    if (e.cur.page > 0)
        field.set_char(0, '<');
    if (e.text.length() > e.cur.page + width)
        field.set_char(field.length() - 1, '>');
    con_put_at(x, y, field.c_text(), e.first_key ? EDIT_LINE_FIRST_ATTR : EDIT_LINE_ATTR);
    con_goto(x + (e.cur.pos - e.cur.page) + 1, y);
}
