// The line-editing core under every one-line text field: one state record,
// one key function and one draw function. The input line, the path prompt
// and later prompts put their own keys (history, completion) on top of it.
#pragma once

#include "dkstring.h"
#include "scroll.h"

struct LineEdit {
    String text;
    // pos: the cursor; page: the first character shown; page_size: the
    // characters a field shows; max: the furthest the cursor goes.
    ScrollRange cur{1, 0, 0, 0, 0, 0, 1};
    int insert_mode = 1;
    // Untouched so far: the first typed character replaces the text.
    int first_key = 1;
};

// Starts editing text in a field of width characters, the cursor at its end.
void line_edit_start(LineEdit &e, const String &text, int width, int max_pos);
// Moves the cursor to n (0 .. the text's length), the window with it.
void line_edit_cursor(LineEdit &e, int n);
// Types one character at the cursor (replacing the text on the first key,
// over the character under the cursor in overwrite mode).
void line_edit_type(LineEdit &e, int ch);
// The editing keys: Backspace, Ins, Left, Right, Home, End and Del. False
// when the key is none of them or does nothing where the cursor stands.
bool line_edit_key(LineEdit &e, int key);
// The field at (x, y): the window onto the text between two cells that show
// "<" and ">" while text lies beyond that side; the colour tells an
// untouched text from one being edited. The cursor goes to its place.
void line_edit_draw(const LineEdit &e, int x, int y);
