#include "textcells.h"

#include "dkstring.h"

#include <clocale>
#include <cstring>
#include <locale.h>
#include <vector>
#include <wchar.h>

namespace {

// Widths come from the C library's UTF-8 tables whatever locale the process
// runs in (tests run in "C", the terminal backend switches to UTF-8): the
// calls below switch this thread to a UTF-8 character type while they run.
locale_t utf8_locale()
{
    static locale_t loc = [] {
        for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            locale_t l = newlocale(LC_CTYPE_MASK, name, locale_t(nullptr));
            if (l)
                return l;
        }
        return locale_t(nullptr);
    }();
    return loc;
}

struct Utf8Ctype {
    locale_t old = locale_t(nullptr);
    Utf8Ctype()
    {
        if (utf8_locale())
            old = uselocale(utf8_locale());
    }
    ~Utf8Ctype()
    {
        if (old)
            uselocale(old);
    }
};

int length_of(const char *s, int n)
{
    return n < 0 ? (int)std::strlen(s) : n;
}

// Cells of a code point: 0 for a mark, -1 for one without a glyph.
int code_cells(unsigned cp)
{
    int w = wcwidth(wchar_t(cp));
    return w > 2 ? 2 : w;
}

// The mark (a valid zero-width character) at s, or 0.
int mark_at(const char *s, int n, unsigned &cp)
{
    if (n <= 0 || (unsigned char)*s < 0x80)
        return 0;
    int len = utf8_decode(s, n, cp);
    return len > 0 && code_cells(cp) == 0 ? len : 0;
}

// The base of a glyph: one byte, or one valid character.
void glyph_base(const char *s, int n, TextGlyph &g)
{
    unsigned char c = (unsigned char)s[0];
    g = {1, 1, true, c, 0, {}};
    unsigned cp;
    int len = c >= 0x80 ? utf8_decode(s, n, cp) : 0;
    if (len == 0)
        return;
    g.len = len;
    g.is_byte = false;
    int w = code_cells(cp);
    if (w == 0) {
        // A mark with nothing before it to join.
        g.base = ' ';
        g.marks[g.nmarks++] = cp;
        return;
    }
    g.base = w < 0 ? 0xFFFD : cp;
    g.cells = w == 2 ? 2 : 1;
}

void glyph_at(const char *s, int n, TextGlyph &g)
{
    glyph_base(s, n, g);
    unsigned cp;
    while (int len = mark_at(s + g.len, n - g.len, cp)) {
        if (g.nmarks < TEXT_GLYPH_MARKS)
            g.marks[g.nmarks++] = cp;
        g.len += len;
    }
}

} // namespace

int utf8_decode(const char *text, int len, unsigned &cp)
{
    const unsigned char *s = (const unsigned char *)text;
    if (len <= 0)
        return 0;
    unsigned char c = s[0];
    int n;
    unsigned min;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2; cp = c & 0x1F; min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3; cp = c & 0x0F; min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4; cp = c & 0x07; min = 0x10000;
    } else {
        return 0;
    }
    if (len < n)
        return 0;
    for (int i = 1; i < n; i++) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

void text_glyph(const char *s, int n, TextGlyph &g)
{
    Utf8Ctype ctype;
    glyph_at(s, n, g);
}

int text_char_len(const char *s, int pos, int n)
{
    n = length_of(s, n);
    if (pos >= n)
        return 0;
    Utf8Ctype ctype;
    TextGlyph g;
    glyph_at(s + pos, n - pos, g);
    return g.len;
}

int text_char_before(const char *s, int pos, int n)
{
    n = length_of(s, n);
    Utf8Ctype ctype;
    int at = 0;
    TextGlyph g;
    while (at < n) {
        glyph_at(s + at, n - at, g);
        if (at + g.len >= pos)
            return at;
        at += g.len;
    }
    return at;
}

int text_cells(const char *s, int n)
{
    n = length_of(s, n);
    Utf8Ctype ctype;
    int cells = 0;
    TextGlyph g;
    for (int at = 0; at < n; at += g.len) {
        glyph_at(s + at, n - at, g);
        cells += g.cells;
    }
    return cells;
}

int text_fit(const char *s, int cells, int n)
{
    n = length_of(s, n);
    Utf8Ctype ctype;
    int at = 0;
    TextGlyph g;
    while (at < n) {
        glyph_at(s + at, n - at, g);
        if (g.cells > cells)
            break;
        cells -= g.cells;
        at += g.len;
    }
    return at;
}

int text_code_points(const char *s, int n)
{
    n = length_of(s, n);
    int count = 0;
    for (int at = 0; at < n; count++) {
        unsigned cp;
        int len = utf8_decode(s + at, n - at, cp);
        at += len > 0 ? len : 1;
    }
    return count;
}

void text_append_one_row(String &out, const char *s, int n)
{
    static const char *const glyph_lf = "\xE2\x97\x99"; // the code page 437 glyph of 0x0A
    static const char *const glyph_cr = "\xE2\x99\xAA"; // and of 0x0D
    for (int i = 0; i < n; i++) {
        if (s[i] == '\r')
            out.append(glyph_cr);
        else if (s[i] == '\n')
            out.append(glyph_lf);
        else
            out.append_char(s[i]);
    }
}

String text_one_row(const char *s, int n)
{
    String out;
    text_append_one_row(out, s, length_of(s, n));
    return out;
}

void text_fit_cells(String &s, int cells)
{
    int keep = text_fit(s.c_text(), cells, s.length());
    int shown = text_cells(s.c_text(), keep);
    s.truncate(keep);
    String pad;
    for (int i = shown; i < cells; i++)
        pad.append_char(' ');
    s.append(pad);
}

void text_ellipsize(String &s, int cells)
{
    const char *t = s.c_text();
    int n = s.length();
    if (text_cells(t, n) <= cells)
        return;
    int head = text_fit(t, cells > 3 ? (cells - 3) / 2 : 0, n);
    int room = cells - 3 - text_cells(t, head);
    // The end: as many whole characters as fill the room.
    struct Piece {
        int at, cells;
    };
    std::vector<Piece> pieces;
    {
        Utf8Ctype ctype;
        TextGlyph g;
        for (int at = head; at < n; at += g.len) {
            glyph_at(t + at, n - at, g);
            pieces.push_back({at, g.cells});
        }
    }
    int tail = n;
    for (int i = (int)pieces.size() - 1; i >= 0 && pieces[i].cells <= room; i--) {
        room -= pieces[i].cells;
        tail = pieces[i].at;
    }
    String r;
    r.assign_n(t, head);
    r.append("...");
    r.append(t + tail);
    s.assign(r);
}

namespace {

// Bytes of the character at s that can go to a terminal as they are; 0 for
// a control byte, a C1 control, and a byte outside UTF-8.
int printable_len(const char *s, int n)
{
    unsigned cp;
    int len = utf8_decode(s, n, cp);
    if (len == 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        return 0;
    return len;
}

bool all_printable(const char *s, int n)
{
    for (int i = 0; i < n;) {
        int len = printable_len(s + i, n - i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

void append_escaped_byte(std::string &out, unsigned char c)
{
    // The shell's letters for BEL .. CR, in byte order.
    static const char LETTERS[] = "abtnvfr";
    out += '\\';
    if (c >= '\a' && c <= '\r') {
        out += LETTERS[c - '\a'];
        return;
    }
    out += char('0' + (c >> 6));
    out += char('0' + ((c >> 3) & 7));
    out += char('0' + (c & 7));
}

} // namespace

std::string text_quoted_for_terminal(const char *s)
{
    int n = int(std::strlen(s));
    if (all_printable(s, n))
        return s;
    std::string out = "$'";
    for (int i = 0; i < n;) {
        int len = printable_len(s + i, n - i);
        if (len == 0) {
            append_escaped_byte(out, (unsigned char)s[i++]);
            continue;
        }
        if (s[i] == '\\' || s[i] == '\'')
            out += '\\';
        out.append(s + i, len);
        i += len;
    }
    return out + "'";
}

void text_path_tail(String &s, int cells)
{
    const char *t = s.c_text();
    int n = s.length();
    if (text_cells(t, n) <= cells || cells < 3)
        return;
    struct Piece {
        int at, cells;
    };
    std::vector<Piece> pieces;
    {
        Utf8Ctype ctype;
        TextGlyph g;
        for (int at = 0; at < n; at += g.len) {
            glyph_at(t + at, n - at, g);
            pieces.push_back({at, g.cells});
        }
    }
    // From the end, whole characters while they fit; the tail starts at the
    // last "/" among them, or takes them all when there is none.
    int room = cells - 3, tail = n, slash = -1;
    for (int i = (int)pieces.size() - 1; i >= 0 && pieces[i].cells <= room; i--) {
        room -= pieces[i].cells;
        tail = pieces[i].at;
        if (t[tail] == '/')
            slash = tail;
    }
    String r("...");
    r.append(t + (slash >= 0 ? slash : tail));
    s.assign(r);
}
