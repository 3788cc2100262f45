/*
 * Edits one line of UTF-8 text behind a window that may be narrower. cur.pos and cur.page are byte
 * offsets, cur.page_size is in cells and cur.max counts code points, so the three units must not
 * be mixed. After line_edit_start(), changes to the text or cursor end in follow() or jump(),
 * which choose the page that line_edit_draw() shows. key_gather() works apart from the field and
 * joins byte keys into whole characters for line_edit_type_char().
 */
#include "lineedit.h"

#include "console.h"
#include "dkstring.h"
#include "scroll.h"
#include "textcells.h"

namespace {

int cells_between(const LineEdit &e, int from, int to)
{
    return text_cells(e.text.c_text() + from, to - from);
}

int char_len(const LineEdit &e, int at)
{
    return text_char_len(e.text.c_text(), at, e.text.length());
}

int char_before(const LineEdit &e, int at)
{
    return text_char_before(e.text.c_text(), at, e.text.length());
}

// Smooth scrolling: the window moves just far enough to show the cursor and
// the whole character under it.
void follow(LineEdit &e)
{
    ScrollRange &r = e.cur;
    if (r.pos < r.page)
        r.page = r.pos;
    int under = r.pos < e.text.length() ? cells_between(e, r.pos, r.pos + char_len(e, r.pos)) : 1;
    // With single-width text, a window of 10, page 0 and pos 10, 10 + 1 does not fit; page 1 gives
    // 9 + 1, which does. The test against pos ends the loop even for a character wider than the
    // window.
    while (r.page < r.pos && cells_between(e, r.page, r.pos) + under > r.page_size)
        r.page += char_len(e, r.page);
}

// A jump (start, Home, End, a caller's move): the window goes to the page of
// cells holding the cursor.
void jump(LineEdit &e, int n)
{
    ScrollRange &r = e.cur;
    r.pos = n;
    int column = cells_between(e, 0, n);
    // A cursor at cell 25 in a window of 10 gives 25 / 10 * 10 = 20, so the page starts after the
    // text that fits 20 cells.
    r.page = text_fit(e.text.c_text(), column / r.page_size * r.page_size, e.text.length());
    follow(e);
}

void start_typing(LineEdit &e)
{
    if (!e.first_key)
        return;
    e.text.assign("");
    jump(e, 0);
    e.first_key = 0;
}

} // namespace

void line_edit_start(LineEdit &e, const String &text, int width, int max_pos)
{
    e.text = text;
    // jump() divides by the width, so it must be at least 1.
    e.cur = {1, 0, 0, max_pos, 0, 0, width > 0 ? width : 1};
    jump(e, e.text.length());
}

void line_edit_cursor(LineEdit &e, int n)
{
    int len = e.text.length();
    n = n < 0 ? 0 : n > len ? len : n;
    // An offset inside a character goes back to its start: byte 1 of a leading two-byte character
    // gives 0.
    if (n < len)
        n = char_before(e, n + 1);
    jump(e, n);
}

void line_edit_type_char(LineEdit &e, const char *chr, int len)
{
    start_typing(e);
    const char *t = e.text.c_text();
    // A full field takes no more: at its end the cursor cannot move on,
    // and every further character would go in before the last one.
    bool replace = !e.insert_mode && e.cur.pos < e.text.length();
    // Overwriting counts only the characters before the cursor. With max 5 and five characters in
    // the text, position 2 still takes a replacement, but an insertion is dropped.
    int count = text_code_points(t, replace ? e.cur.pos : e.text.length());
    if (count >= e.cur.max)
        return;
    if (replace)
        e.text.erase(e.cur.pos, char_len(e, e.cur.pos));
    // chr need not be terminated (one typed byte is not).
    String c;
    for (int i = 0; i < len && chr[i]; i++)
        c.append_char(chr[i]);
    e.text.insert(e.cur.pos, c.c_text());
    e.cur.pos += c.length();
    // A character typed before a mark at the start takes the mark: the
    // cursor goes on past it.
    if (e.cur.pos < e.text.length()) {
        int start = char_before(e, e.cur.pos + 1);
        if (start != e.cur.pos)
            e.cur.pos = start + char_len(e, start);
    }
    follow(e);
}

void line_edit_type(LineEdit &e, int ch)
{
    char c = char(ch);
    line_edit_type_char(e, &c, 1);
}

// False means the key was not used, and the input line then offers it to the caller's handler:
// Backspace at the start, Right or Del at the end, and keys unknown here.
bool line_edit_key(LineEdit &e, int key)
{
    int len = e.text.length();
    int pos = e.cur.pos;
    switch (key) {
    case KC_BACKSPACE:
        if (pos <= 0)
            return false;
        e.cur.pos = char_before(e, pos);
        e.text.erase(e.cur.pos, pos - e.cur.pos);
        break;
    case KC_INS:
        e.insert_mode = !e.insert_mode;
        return true;
    case KC_LEFT:
        e.cur.pos = char_before(e, pos);
        break;
    case KC_RIGHT:
        if (pos >= len)
            return false;
        e.cur.pos += char_len(e, pos);
        break;
    case KC_HOME:
        jump(e, 0);
        return true;
    case KC_END:
        jump(e, len);
        return true;
    case KC_DEL:
        if (pos >= len)
            return false;
        e.text.erase(pos, char_len(e, pos));
        break;
    default:
        return false;
    }
    follow(e);
    return true;
}

int line_edit_cursor_cells(const LineEdit &e)
{
    return cells_between(e, e.cur.page, e.cur.pos);
}

int line_edit_shown(const LineEdit &e)
{
    return text_fit(e.text.c_text() + e.cur.page, e.cur.page_size, e.text.length() - e.cur.page);
}

void line_edit_draw(const LineEdit &e, int x, int y)
{
    int shown = line_edit_shown(e);
    String part;
    part.assign_n(e.text.c_text() + e.cur.page, shown);
    text_fit_cells(part, e.cur.page_size);
    String field = e.cur.page > 0 ? "<" : " ";
    field += part;
    field += e.text.length() > e.cur.page + shown ? ">" : " ";
    con_put_at(x, y, field.c_text(), e.first_key ? EDIT_LINE_FIRST_ATTR : EDIT_LINE_ATTR);
    con_goto(x + line_edit_cursor_cells(e) + 1, y);
}

// ---------------------------------------------------------------- typed UTF-8

namespace {

int sequence_length(unsigned char lead)
{
    return lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

bool is_byte_key(int key)
{
    return key >= -128 && key < 0;
}

// The held bytes go back as keys.
int give_back(KeyGather &g, int keys[4], int n)
{
    for (int i = 0; i < g.len; i++)
        keys[n++] = key_of_byte((unsigned char)g.bytes[i]);
    g.len = g.need = 0;
    return n;
}

} // namespace

// Returns how many keys the caller must handle now, at most four: three held bytes and the new
// key, or four bytes that did not decode. 0 means a whole character in g if typed is set,
// otherwise more bytes are awaited.
int key_gather(KeyGather &g, int key, int keys[4], bool &typed)
{
    typed = false;
    // A finished character stays in g until the next call, so the caller can still read it.
    if (g.len == g.need)
        g.len = g.need = 0;
    unsigned char b = (unsigned char)key;
    if (g.len > 0 && is_byte_key(key) && (b & 0xC0) == 0x80) {
        g.bytes[g.len++] = char(b);
        if (g.len < g.need)
            return 0;
        unsigned cp;
        typed = utf8_decode(g.bytes, g.len, cp) == g.len;
        return typed ? 0 : give_back(g, keys, 0);
    }
    // Held bytes go out before the new key to keep the typed order. 0xE2 and then 0xC3 gives back
    // the first and holds the second as a new start.
    int n = give_back(g, keys, 0);
    if (is_byte_key(key) && sequence_length(b)) {
        g.bytes[0] = char(b);
        g.len = 1;
        g.need = sequence_length(b);
        return n;
    }
    keys[n++] = key;
    return n;
}
