#include "fnmatch.h"

#include "dkstring.h"
#include "textcells.h"

#include <cstring>

namespace {

// Names and patterns are matched by character: a valid UTF-8 sequence is
// one character, and so is every byte outside UTF-8. Such a byte gets a
// value past the last code point, so that it never equals a character.
constexpr unsigned STRAY_BYTE = 0x110000;

// The character at p: its value in c, its length returned (0 at the end).
int char_at(const unsigned char *p, unsigned &c)
{
    if (*p == '\0') {
        c = 0;
        return 0;
    }
    if (*p < 0x80) {
        c = *p;
        return 1;
    }
    int n = utf8_decode(reinterpret_cast<const char *>(p), (int)strnlen(reinterpret_cast<const char *>(p), 4), c);
    if (n > 0)
        return n;
    c = STRAY_BYTE + *p;
    return 1;
}

// The classes know ASCII only.
bool in_class(const char *name, size_t len, unsigned cp)
{
    if (cp >= 128)
        return false;
    unsigned char c = static_cast<unsigned char>(cp);
    static const struct {
        const char *name;
        bool (*test)(unsigned char);
    } classes[] = {
        {"alpha", [](unsigned char x) { return ascii_lower(x) >= 'a' && ascii_lower(x) <= 'z'; }},
        {"digit", [](unsigned char x) { return x >= '0' && x <= '9'; }},
        {"alnum", [](unsigned char x) { return (x >= '0' && x <= '9') || (ascii_lower(x) >= 'a' && ascii_lower(x) <= 'z'); }},
        {"upper", [](unsigned char x) { return x >= 'A' && x <= 'Z'; }},
        {"lower", [](unsigned char x) { return x >= 'a' && x <= 'z'; }},
        {"space", [](unsigned char x) { return x == ' ' || (x >= '\t' && x <= '\r'); }},
        {"blank", [](unsigned char x) { return x == ' ' || x == '\t'; }},
        {"punct", [](unsigned char x) { return x > ' ' && x < 127 && !((x >= '0' && x <= '9') || (ascii_lower(x) >= 'a' && ascii_lower(x) <= 'z')); }},
        {"print", [](unsigned char x) { return x >= ' ' && x < 127; }},
        {"graph", [](unsigned char x) { return x > ' ' && x < 127; }},
        {"cntrl", [](unsigned char x) { return x < ' ' || x == 127; }},
        {"xdigit", [](unsigned char x) { return (x >= '0' && x <= '9') || (ascii_lower(x) >= 'a' && ascii_lower(x) <= 'f'); }},
    };
    for (const auto &cl : classes)
        if (std::strlen(cl.name) == len && std::strncmp(cl.name, name, len) == 0)
            return cl.test(c);
    return false;
}

// One member of a set at p, quoted when escaping is on. Returns the member
// and moves p past it.
unsigned set_char(const unsigned char *&p, int flags)
{
    if (*p == '\\' && !(flags & MN_NOESCAPE) && p[1] != '\0')
        p++;
    unsigned c;
    p += char_at(p, c);
    return c;
}

// Matches c against the set that starts after "[" at p. Returns 1 or 0 and
// sets end past the closing "]"; -1 when the set is not closed, in which
// case the "[" is an ordinary character.
int match_set(const unsigned char *p, unsigned c, int flags, const unsigned char *&end)
{
    bool negate = *p == '!' || *p == '^';
    if (negate)
        p++;
    bool fold = flags & MN_CASEFOLD;
    unsigned cl = ascii_lower(int(c)), cu = ascii_upper(int(c));
    bool found = false;
    bool first = true;
    while (first || *p != ']') {
        first = false;
        if (*p == '\0')
            return -1;
        if (*p == '[' && p[1] == ':') {
            const char *name = reinterpret_cast<const char *>(p + 2);
            const char *close = std::strstr(name, ":]");
            if (close != nullptr) {
                size_t len = static_cast<size_t>(close - name);
                if (in_class(name, len, c) || (fold && (in_class(name, len, cl) || in_class(name, len, cu))))
                    found = true;
                p = reinterpret_cast<const unsigned char *>(close + 2);
                continue;
            }
        }
        unsigned lo = set_char(p, flags);
        unsigned hi = lo;
        if (*p == '-' && p[1] != ']' && p[1] != '\0') {
            p++;
            hi = set_char(p, flags);
        }
        if ((lo <= c && c <= hi) || (fold && ((lo <= cl && cl <= hi) || (lo <= cu && cu <= hi))))
            found = true;
    }
    end = p + 1;
    return found != negate ? 1 : 0;
}

} // namespace

// Stars are matched with a single backtracking point: on a mismatch the most
// recent star takes one more character and the rest is tried again. That is
// enough, since an earlier star can only ever reach positions the latest one
// reaches too; and with MN_PATHNAME no star may take a "/".
int match_name(const char *pattern, const char *name, int flags)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(pattern);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(name);
    const unsigned char *const start = s;
    const unsigned char *star_p = nullptr;
    const unsigned char *star_s = nullptr;
    const bool pathname = flags & MN_PATHNAME;
    const bool fold = flags & MN_CASEFOLD;

    auto leading_period = [&](const unsigned char *at) {
        return (flags & MN_PERIOD) && *at == '.' && (at == start || (pathname && at[-1] == '/'));
    };

    for (;;) {
        bool ok = false;
        unsigned sc;
        int s_len = char_at(s, sc);
        const unsigned char *p_next = p + 1;
        if (*p == '\0') {
            if (*s == '\0' || ((flags & MN_LEADING_DIR) && *s == '/'))
                return 0;
        } else if (*p == '*') {
            while (*p == '*')
                p++;
            if (leading_period(s))
                return MN_NOMATCH;
            // A star that ends the pattern takes the rest of the name at
            // once (with MN_PATHNAME up to a "/", which only a leading
            // directory may follow).
            if (*p == '\0')
                return !pathname || (flags & MN_LEADING_DIR) || !std::strchr(reinterpret_cast<const char *>(s), '/')
                           ? 0
                           : MN_NOMATCH;
            star_p = p;
            star_s = s;
            continue;
        } else if (*s == '\0') {
            return MN_NOMATCH; // no star can take more than all of the name
        } else if (*p == '?') {
            ok = !(pathname && *s == '/') && !leading_period(s);
        } else if (*p == '[') {
            const unsigned char *end = nullptr;
            int in = match_set(p + 1, sc, flags, end);
            if (in < 0)
                ok = *s == '[';
            else {
                ok = in == 1 && !(pathname && *s == '/') && !leading_period(s);
                p_next = end;
            }
        } else {
            const unsigned char *lit = p;
            if (*p == '\\' && !(flags & MN_NOESCAPE) && p[1] != '\0')
                lit = p + 1;
            unsigned pc;
            p_next = lit + char_at(lit, pc);
            ok = pc == sc || (fold && ascii_lower(int(pc)) == ascii_lower(int(sc)));
        }
        if (ok) {
            p = p_next;
            s += s_len;
            continue;
        }
        if (star_p == nullptr || *star_s == '\0' || (pathname && *star_s == '/'))
            return MN_NOMATCH;
        unsigned skipped;
        star_s += char_at(star_s, skipped);
        p = star_p;
        s = star_s;
    }
}
