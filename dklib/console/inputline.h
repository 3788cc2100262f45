// The one-line input editor: a field of fixed width with a scrolling window
// over a longer text, insert and overwrite modes, and a hook through which
// the caller adds its own keys (history, completion).
#pragma once

#include "dkstring.h"

// Called for every key the editor itself does not consume, typed characters
// included (after their insertion), and for KC_RESIZE (after the field was
// redrawn, so the caller can redraw the rest of its screen). It may change
// the text and the cursor position.
using EditLineHandler = void (*)(int key, String &text, int &pos);

// Texts grow by typing only up to this many characters (code points: a
// typed UTF-8 character is one, however many bytes it takes).
constexpr int EDIT_LINE_TYPING_LIMIT = 70;

// Edits text in a field at (x, y) that shows width cells and occupies
// width + 2 cells; max_len bounds the characters typing makes the text
// hold. y = -1 is the last row, also after a resize. Returns 1 for Enter
// (text then holds the edited text) and 0 for Escape (text unchanged).
int edit_line(int x, int y, int max_len, int width, String &text,
              EditLineHandler handler = nullptr);

// The same over a caller-owned array, which must hold the longest text the
// handler can produce (typing alone stops at 70 characters, at most 280
// bytes).
int edit_line(int x, int y, int max_len, int width, char *text,
              EditLineHandler handler = nullptr);
