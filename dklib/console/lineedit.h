// The line-editing core under every one-line text field: one state record,
// one key function and one draw function. The input line, the path prompt
// and later prompts put their own keys (history, completion) on top of it.
//
// The text is bytes and the field edits it by character (textcells.h): the
// cursor and the window's start are byte offsets that always stand at the
// start of a character, the cursor keys and the deleting keys move over
// whole characters, and the window is measured in cells.
#pragma once

#include "dkstring.h"
#include "scroll.h"

// Colours of the field: untouched (the first key replaces the text), and
// being edited.
constexpr int EDIT_LINE_FIRST_ATTR = 0x70;
constexpr int EDIT_LINE_ATTR = 0x1F;

struct LineEdit {
    String text;
    // pos: the cursor; page: the first byte shown; page_size: the cells the
    // field shows; max: the most characters typing makes the text hold
    // (code points, each typed mark counting one).
    ScrollRange cur{1, 0, 0, 0, 0, 0, 1};
    int insert_mode = 1;
    // Untouched so far: the first typed character replaces the text.
    int first_key = 1;
};

// Starts editing text in a field of width cells, the cursor at its end.
void line_edit_start(LineEdit &e, const String &text, int width, int max_pos);
// Moves the cursor to byte n (0 .. the text's length; inside a character:
// to its start), the window with it.
void line_edit_cursor(LineEdit &e, int n);
// Types one byte at the cursor (replacing the text on the first key, over
// the character under the cursor in overwrite mode).
void line_edit_type(LineEdit &e, int ch);
// The same for a whole character of len bytes.
void line_edit_type_char(LineEdit &e, const char *chr, int len);
// The editing keys: Backspace, Ins, Left, Right, Home, End and Del. False
// when the key is none of them or does nothing where the cursor stands.
bool line_edit_key(LineEdit &e, int key);
// The field at (x, y): the window onto the text between two cells that show
// "<" and ">" while text lies beyond that side; the colour tells an
// untouched text from one being edited. The cursor goes to its place.
void line_edit_draw(const LineEdit &e, int x, int y);

// The cells from the window's start to the cursor.
int line_edit_cursor_cells(const LineEdit &e);
// The bytes of the text the window shows in its page_size cells.
int line_edit_shown(const LineEdit &e);

// Typed UTF-8 arrives a byte at a time: the key decoder hands every byte of
// 128-255 as a key of its own (the byte as a signed char, a negative code).
// A KeyGather puts those keys together into whole characters.
struct KeyGather {
    char bytes[4] = {};
    int len = 0;
    int need = 0;
};

// Takes key. typed: bytes now holds a whole UTF-8 character (len bytes).
// Otherwise the keys to act on as keys, in order, go to keys (at most 4)
// and their count is returned: the key itself when it is no byte of a
// character, and the bytes held back before that formed none. A byte that
// may begin a character is held back until the character is whole.
int key_gather(KeyGather &g, int key, int keys[4], bool &typed);
// The key loop of a field on the gather: a whole typed character goes to
// typed(bytes, len) first, then every key given back to one(k) until one
// answers true (the field is done); answers that.
template <class Typed, class One> bool gather_keys(KeyGather &g, int key, Typed typed, One one)
{
    int keys[4];
    bool whole = false;
    int n = key_gather(g, key, keys, whole);
    if (whole)
        typed(g.bytes, g.len);
    for (int i = 0; i < n; i++)
        if (one(keys[i]))
            return true;
    return false;
}
