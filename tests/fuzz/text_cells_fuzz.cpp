// Names are outside input: any bytes. The first byte chooses a width; the
// rest is the text, measured, cut, shortened, drawn on a memory console,
// edited, and matched as a mask against itself.
#include "console.h"
#include "console_memory.h"
#include "dkstring.h"
#include "fnmatch.h"
#include "lineedit.h"
#include "textcells.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Walks the text glyph by glyph and holds the whole-text functions to the sum of the single steps.
// Each glyph must also agree with text_char_len going forward and text_char_before going back from
// its end.
void measure(const std::string &t, int width)
{
    int n = (int)t.size();
    int cells = text_cells(t.data(), n);
    check(cells >= 0 && cells <= n + 1);
    int at = 0, sum = 0;
    while (at < n) {
        TextGlyph g;
        text_glyph(t.data() + at, n - at, g);
        // The length check comes before at moves: a glyph of no bytes would keep the loop in place
        // for good.
        check(g.len >= 1 && at + g.len <= n && (g.cells == 1 || g.cells == 2));
        check(text_char_len(t.data(), at, n) == g.len);
        check(text_char_before(t.data(), at + g.len, n) == at);
        sum += g.cells;
        at += g.len;
    }
    check(sum == cells);
    int fit = text_fit(t.data(), width, n);
    check(fit <= n && text_cells(t.data(), fit) <= width);
    // The fit must also be the longest one, so one more character has to pass the width. With fit
    // == n there is no next character to ask about.
    check(fit == n || text_cells(t.data(), fit + text_char_len(t.data(), fit, n)) > width);
}

void shorten(const std::string &t, int width)
{
    String s;
    s.assign_n(t.data(), (int)t.size());
    if (s.length() != (int)t.size())
        return; // a zero byte ends the text of a String
    // Fitting changes its String, so it works on a copy and text_ellipsize still starts from the
    // whole text.
    String fitted = s;
    text_fit_cells(fitted, width);
    // Exactly width cells, also for a text that was shorter.
    check(text_cells(fitted.c_text()) == width);
    text_ellipsize(s, width);
    // Widths 1 and 2 are held to three cells, larger ones to the width itself.
    check(text_cells(s.c_text()) <= (width < 3 ? 3 : width));
}

void draw(const std::string &t, int width)
{
    MemoryConsole con(width, 3);
    con.move(1, 2);
    con.write(t.data(), (int)t.size());
    check(con.where_x() >= 1 && con.where_x() <= width && con.where_y() >= 1 && con.where_y() <= 3);
}

// Plays the text as keystrokes on an empty line. key_gather either completes a character, left in
// g.bytes, or hands back plain keys: 32 to 126 are typed, 0 to 5 index moves, so a key of 1
// presses KC_BACKSPACE.
void edit(const std::string &t, int width)
{
    LineEdit e;
    line_edit_start(e, String(""), width, 1000);
    KeyGather g;
    static const int moves[] = {KC_LEFT, KC_BACKSPACE, KC_RIGHT, KC_DEL, KC_HOME, KC_END};
    for (unsigned char c : t) {
        int keys[4];
        bool typed = false;
        // The cast gives bytes from 0x80 up as negative keys: 0xC3 arrives as -61.
        int n = key_gather(g, (signed char)c, keys, typed);
        if (typed)
            line_edit_type_char(e, g.bytes, g.len);
        for (int i = 0; i < n; i++) {
            if (keys[i] >= 32 && keys[i] < 127)
                line_edit_type(e, keys[i]);
            else if (keys[i] >= 0 && keys[i] < 6)
                line_edit_key(e, moves[keys[i]]);
        }
        int len = e.text.length();
        check(e.cur.pos >= 0 && e.cur.pos <= len && e.cur.page >= 0 && e.cur.page <= e.cur.pos);
        // The cursor stands at the start of a character, not inside a multi-byte one.
        check(e.cur.pos == len || text_char_before(e.text.c_text(), e.cur.pos + 1) == e.cur.pos);
        check(line_edit_cursor_cells(e) <= e.cur.page_size);
    }
}

// A quoted text never holds a byte that a terminal would act on: each
// character is valid UTF-8 and no control, and an unchanged text needed
// no quoting.
void quote(const std::string &z)
{
    std::string q = text_quoted_for_terminal(z.c_str());
    for (size_t at = 0; at < q.size();) {
        unsigned cp = 0;
        int len = utf8_decode(q.data() + at, int(q.size() - at), cp);
        check(len > 0 && cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0));
        at += size_t(len);
    }
    check(q == z || (q.size() >= 3 && q.compare(0, 2, "$'") == 0 && q.back() == '\''));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    int width = data[0] % 40 + 1;
    std::string t(reinterpret_cast<const char *>(data + 1), size - 1);
    measure(t, width);
    shorten(t, width);
    draw(t, width);
    edit(t, width);
    std::string z(t.c_str());
    quote(z);
    match_name(z.c_str(), z.c_str(), MN_CASEFOLD);
    match_name(z.substr(0, z.size() / 2).c_str(), z.c_str(), MN_PATHNAME | MN_PERIOD);
    return 0;
}
