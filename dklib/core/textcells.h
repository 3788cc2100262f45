// Text as the screen shows it. Text is bytes; the screen shows characters,
// each in one or two cells:
// - a valid UTF-8 character, together with the marks that follow it (the
//   zero-width characters, combining accents above all, join the character
//   before them); a double-width character (CJK, most emoji) takes two cells;
// - every other byte (a control byte, a byte of 128-255 outside UTF-8) by
//   itself in one cell, drawn as its glyph, with the marks that follow it.
// A valid character that has no glyph of its own shows as U+FFFD in one
// cell; a mark at the very start of a text stands over a space. Every width,
// cut and cursor move goes through these functions, and the console backends
// draw with them, so that what is measured is what is drawn.
#pragma once

#include <string>

class String;

// The marks a cell keeps beyond its base character; further ones are
// measured (they take no cell) but not drawn.
constexpr int TEXT_GLYPH_MARKS = 4;

struct TextGlyph {
    int len;      // bytes of the text it stands for
    int cells;    // 1 or 2
    bool is_byte; // base is a byte shown by its glyph, not a code point
    unsigned base;
    int nmarks;
    unsigned marks[TEXT_GLYPH_MARKS];
};

// The UTF-8 sequence at s (at most n bytes): its length, with its code point
// in cp; 0 when the bytes there are not UTF-8 (overlong forms, surrogates and
// values past U+10FFFF are not).
int utf8_decode(const char *s, int n, unsigned &cp);

// The character at s (n > 0 bytes left) as the screen shows it.
void text_glyph(const char *s, int n, TextGlyph &g);

// Walks text as a console writes it: at a carriage return `cr()`, at a line
// feed `lf()`, else `glyph(at, g)` for each character with its marks. Marks
// never join a character across a line break.
template <class Cr, class Lf, class Glyph>
void for_each_glyph(const char *text, int len, Cr cr, Lf lf, Glyph glyph)
{
    int i = 0;
    while (i < len) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i++] == '\r')
                cr();
            else
                lf();
            continue;
        }
        int end = i;
        while (end < len && text[end] != '\r' && text[end] != '\n')
            end++;
        while (i < end) {
            TextGlyph g;
            text_glyph(text + i, end - i, g);
            glyph(text + i, g);
            i += g.len;
        }
    }
}

// A negative n stands for the length of the terminated text s.
// Bytes of the character at pos.
int text_char_len(const char *s, int pos, int n = -1);
// Start of the character that ends at pos (0 for pos <= 0).
int text_char_before(const char *s, int pos, int n = -1);
// Cells the text takes.
int text_cells(const char *s, int n = -1);
// Bytes of the longest start of s that takes at most cells cells; it never
// ends inside a character.
int text_fit(const char *s, int cells, int n = -1);
// Code points and bytes outside UTF-8: what typing counts, one per typed
// character, marks included.
int text_code_points(const char *s, int n = -1);

// Text for one row of the console: carriage return and line feed, which
// would move the cursor, become their code page 437 glyphs (one cell each).
void text_append_one_row(String &out, const char *s, int n);
String text_one_row(const char *s, int n = -1);

// Cut to at most cells cells (never inside a character), then spaces up to
// exactly cells cells.
void text_fit_cells(String &s, int cells);
// Within cells cells: a text that takes more keeps its start and its end
// with "..." between them.
void text_ellipsize(String &s, int cells);

// A text for a message on a terminal (standard error): unchanged when it
// holds only printable characters; otherwise the whole text in $'...', with
// control bytes, C1 controls and bytes outside UTF-8 written as escapes
// (\033, \a, \n, \302\233 ...) and backslash and quote escaped, as a shell
// reads it back. A name can then never send the terminal a command.
std::string text_quoted_for_terminal(const char *s);

// Within cells cells: a path that takes more is shown by its last
// components, "..." and the longest end that starts at a "/" and fits (the
// end of its last component alone when not even that fits).
void text_path_tail(String &s, int cells);
