#include "dkstring.h"

#include "fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int text_len(const char *a)
{
    return a ? int(std::strlen(a)) : 0;
}

bool in_set(const char *set, char c)
{
    return c != '\0' && set && std::strchr(set, c) != nullptr;
}

bool equal_ignore_case(const char *a, const char *b)
{
    return text_compare_nocase(a, b) == 0;
}

void check_string(const String &target)
{
    DK_ASSERT(target.check());
}

// Number of separators group_digits inserts into a.
int digit_groups(const char *a)
{
    int p = text_find_char(a, '.');
    if (p < 0)
        p = text_len(a);
    return p > 3 ? (p - 1) / 3 : 0;
}

int count_occurrences(const char *a, const char *pattern)
{
    int plen = text_len(pattern);
    if (plen == 0)
        return 0;
    int n = 0;
    for (const char *p = std::strstr(a, pattern); p; p = std::strstr(p + plen, pattern))
        ++n;
    return n;
}

} // namespace

// ---------------------------------------------------------------------------
// String

String::String()
{
    fit(0);
    finish();
}

String::String(const char *text)
{
    fit(0);
    assign(text);
}

String::String(const String &other)
{
    fit(0);
    assign(other.c_text());
}

String::~String()
{
    std::free(m_buf);
}

String &String::operator=(const String &other)
{
    if (this != &other)
        assign(other.c_text());
    return *this;
}

String &String::operator=(const char *text)
{
    assign(text);
    return *this;
}

String &String::operator+=(const String &other)
{
    append(other);
    return *this;
}

String &String::operator+=(const char *text)
{
    append(text);
    return *this;
}

String &String::operator+=(char c)
{
    append_char(c);
    return *this;
}

bool String::check() const
{
    return m_buf != nullptr && m_len == int(std::strlen(m_buf)) && m_len < m_blocks * BLOCK;
}

// The capacity rule: exactly ceil((n + 1) / 256) blocks, zero-filled.
void String::fit(int n)
{
    int b = (n + 1 + BLOCK - 1) / BLOCK;
    if (!m_buf) {
        char *s = static_cast<char *>(std::calloc(size_t(b), BLOCK));
        DK_ASSERT(s);
        m_buf = s;
        m_blocks = b;
        return;
    }
    if (b == m_blocks)
        return;
    char *news = static_cast<char *>(std::calloc(size_t(b), BLOCK));
    DK_ASSERT(news);
    std::memcpy(news, m_buf, size_t(b < m_blocks ? b : m_blocks) * BLOCK);
    // A shrink may have cut the terminator off with the copied blocks.
    news[size_t(b) * BLOCK - 1] = '\0';
    std::free(m_buf);
    m_buf = news;
    m_blocks = b;
}

// Grows (never shrinks) the buffer so that n characters fit.
void String::grow_for(int n)
{
    if (n > m_len)
        fit(n);
}

// After an in-place change: take the new length, refit, check.
void String::finish()
{
    m_len = int(std::strlen(m_buf));
    fit(m_len);
    check_string(*this);
}

// Becomes the n characters at p; p may point into the String's own buffer.
void String::set_text(const char *p, int n)
{
    if (n <= m_len) {
        std::memmove(m_buf, p, size_t(n));
        std::memset(m_buf + n, 0, size_t(m_len - n) + 1);
    } else {
        fit(n);
        std::memcpy(m_buf, p, size_t(n));
        m_buf[n] = '\0';
    }
    finish();
}

void String::assign(const char *text)
{
    set_text(text ? text : "", text_len(text));
}

void String::assign(const String &other)
{
    if (this != &other)
        assign(other.c_text());
}

void String::assign_n(const char *text, int n)
{
    int len = text_len(text);
    if (n > len)
        n = len;
    if (n < 0)
        n = 0;
    set_text(text ? text : "", n);
}

void String::append(const char *text)
{
    int n = text_len(text);
    if (n == 0)
        return;
    std::string copy(text, size_t(n)); // text may live in this buffer
    fit(m_len + n);
    std::memcpy(m_buf + m_len, copy.data(), size_t(n));
    m_buf[m_len + n] = '\0';
    finish();
}

void String::append(const String &other)
{
    append(std::string(other.c_text()).c_str());
}

void String::append_char(char c)
{
    if (c == '\0')
        return;
    fit(m_len + 1);
    m_buf[m_len] = c;
    m_buf[m_len + 1] = '\0';
    finish();
}

String operator+(const String &a, const String &b)
{
    String r(a);
    r.append(b);
    return r;
}

String operator+(const String &a, const char *b)
{
    String r(a);
    r.append(b);
    return r;
}

String operator+(const char *a, const String &b)
{
    String r(a);
    r.append(b);
    return r;
}

void String::assign_int(int v)
{
    format("%d", v);
}

void String::assign_long(long v)
{
    format("%ld", v);
}

void String::assign_real(double d)
{
    format("%.10lf", d);
    // Only a fractional part loses its trailing zeros; "inf" and "nan"
    // have no point and stay as they are.
    if (text_find_char(m_buf, '.') < 0)
        return;
    int n = m_len;
    while (n > 0 && m_buf[n - 1] == '0')
        --n;
    if (n > 0 && m_buf[n - 1] == '.')
        --n;
    truncate(n);
}

void String::assign_whole(double d)
{
    format("%.0lf", d);
}

int String::format(const char *fmt, ...)
{
    char scratch[1024];
    va_list ap;
    va_start(ap, fmt);
    int r = std::vsnprintf(scratch, sizeof scratch, fmt, ap);
    va_end(ap);
    if (r < 0)
        scratch[0] = '\0';
    assign(scratch);
    return m_len;
}

int format_into(int size, String &target, const char *fmt, ...)
{
    if (size < 0)
        size = 0;
    std::string scratch(size_t(size) + 1, '\0');
    va_list ap;
    va_start(ap, fmt);
    int r = std::vsnprintf(scratch.data(), scratch.size(), fmt, ap);
    va_end(ap);
    if (r < 0)
        scratch[0] = '\0';
    target.assign(scratch.c_str());
    return target.length();
}

void String::repeat(int n)
{
    if (n < 0)
        return;
    grow_for(m_len * n);
    ::repeat(m_buf, n);
    finish();
}

void String::erase(int pos, int count)
{
    ::erase(m_buf, pos, count);
    finish();
}

void String::insert(int pos, const char *text)
{
    int n = text_len(text);
    if (pos < 0 || pos > m_len || n == 0)
        return;
    std::string copy(text, size_t(n));
    grow_for(m_len + n);
    ::insert(m_buf, pos, copy.c_str());
    finish();
}

void String::insert_char(int pos, char c)
{
    if (pos < 0 || pos > m_len || c == '\0')
        return;
    grow_for(m_len + 1);
    ::insert_char(m_buf, pos, c);
    finish();
}

void String::replace_all(const char *pattern, const char *replacement)
{
    int plen = text_len(pattern);
    if (plen == 0)
        return;
    std::string pat(pattern), rep(replacement ? replacement : "");
    int k = count_occurrences(m_buf, pat.c_str());
    if (k == 0)
        return;
    grow_for(m_len + k * (int(rep.size()) - plen));
    ::replace_all(m_buf, pat.c_str(), rep.c_str());
    finish();
}

void String::assign_substr(const char *text, int pos, int count)
{
    int len = text_len(text);
    if (pos < 0 || pos >= len || count <= 0) {
        assign("");
        return;
    }
    if (count > len - pos)
        count = len - pos;
    set_text(text + pos, count);
}

void String::truncate(int pos)
{
    ::truncate(m_buf, pos);
    finish();
}

void String::keep_right(int n)
{
    if (n < 0)
        n = 0;
    if (n < m_len)
        ::drop_left(m_buf, m_len - n);
    finish();
}

void String::drop_left(int n)
{
    ::drop_left(m_buf, n);
    finish();
}

void String::drop_right(int n)
{
    if (n > 0)
        ::truncate(m_buf, n >= m_len ? 0 : m_len - n);
    finish();
}

void String::trim_left(const char *set)
{
    ::trim_left(m_buf, set);
    finish();
}

void String::trim_right(const char *set)
{
    ::trim_right(m_buf, set);
    finish();
}

void String::trim(const char *set)
{
    ::trim(m_buf, set);
    finish();
}

void String::trim()
{
    trim(" ");
}

void String::pad(int width, char c)
{
    int w = width < 0 ? -width : width;
    if (m_len >= w || c == '\0')
        return;
    fit(w);
    ::pad(m_buf, width, c);
    finish();
}

void String::group_digits(char sep)
{
    if (sep == '\0')
        return;
    grow_for(m_len + digit_groups(m_buf));
    ::group_digits(m_buf, sep);
    finish();
}

void String::set_char(int pos, char c)
{
    if (pos < 0 || pos >= m_len)
        return;
    m_buf[pos] = c;
    // A zero byte here breaks the length field: the check stops the program.
    check_string(*this);
}

char String::char_at(int pos) const
{
    return ::char_at(m_buf, pos);
}

char *String::take_word(const char *separators, char *out)
{
    char *r = ::take_word(m_buf, separators, out);
    finish();
    return r;
}

void String::ensure_end(char c)
{
    if (c == '\0' || (m_len > 0 && m_buf[m_len - 1] == c))
        return;
    append_char(c);
}

void String::ellipsize(int width)
{
    if (width >= m_len)
        return;
    // The result (width characters, or "..." for a width below 3) never
    // needs more room than the text plus the dots.
    grow_for(m_len + 3);
    ::ellipsize(nullptr, m_buf, width);
    finish();
}

bool String::operator==(const char *text) const
{
    const char *t = text ? text : "";
    return ignore_case ? equal_ignore_case(m_buf, t) : std::strcmp(m_buf, t) == 0;
}

bool String::operator==(const String &other) const
{
    return *this == other.c_text();
}

// ---------------------------------------------------------------------------
// Text functions

char *repeat(char *a, int n)
{
    if (n < 0)
        return a;
    size_t len = std::strlen(a);
    for (int i = 1; i < n; ++i)
        std::memcpy(a + len * size_t(i), a, len);
    a[len * size_t(n)] = '\0';
    return a;
}

int text_find_char(const char *a, char c, int from)
{
    int len = text_len(a);
    if (from < 0)
        from = 0;
    if (from >= len || c == '\0')
        return -1;
    const char *p = std::strchr(a + from, c);
    return p ? int(p - a) : -1;
}

int text_find_last_char(const char *a, char c)
{
    if (!a || c == '\0')
        return -1;
    const char *p = std::strrchr(a, c);
    return p ? int(p - a) : -1;
}

int text_find(const char *a, const char *sub, int from)
{
    int len = text_len(a);
    if (from < 0)
        from = 0;
    if (from >= len || !sub)
        return -1;
    const char *p = std::strstr(a + from, sub);
    return p ? int(p - a) : -1;
}

int text_find_last(const char *a, const char *sub)
{
    int len = text_len(a), slen = text_len(sub);
    if (slen == 0)
        return -1;
    for (int i = len - slen; i >= 1; --i)
        if (std::strncmp(a + i, sub, size_t(slen)) == 0)
            return i;
    return -1;
}

char *erase(char *a, int pos, int count)
{
    int len = text_len(a);
    if (pos < 0 || pos > len || count <= 0)
        return a;
    // count < len - pos, not pos + count < len: a count meaning "all the
    // rest" (INT_MAX) must not overflow.
    if (count < len - pos)
        std::memmove(a + pos, a + pos + count, size_t(len - pos - count) + 1);
    else
        a[pos] = '\0';
    return a;
}

char *insert(char *a, int pos, const char *sub)
{
    int len = text_len(a), slen = text_len(sub);
    if (pos < 0 || pos > len || slen == 0)
        return a;
    std::memmove(a + pos + slen, a + pos, size_t(len - pos) + 1);
    std::memmove(a + pos, sub, size_t(slen));
    return a;
}

char *insert_char(char *a, int pos, char c)
{
    char sub[2] = {c, '\0'};
    return insert(a, pos, sub);
}

char *replace_all(char *a, const char *pattern, const char *replacement)
{
    int plen = text_len(pattern);
    if (plen == 0)
        return a;
    if (!replacement)
        replacement = "";
    int rlen = text_len(replacement);
    int pos = text_find(a, pattern, 0);
    while (pos >= 0) {
        erase(a, pos, plen);
        insert(a, pos, replacement);
        pos = text_find(a, pattern, pos + rlen);
    }
    return a;
}

char *truncate(char *a, int n)
{
    if (n >= 0 && n < text_len(a))
        a[n] = '\0';
    return a;
}

char *drop_left(char *a, int n)
{
    int len = text_len(a);
    if (n <= 0)
        return a;
    if (n >= len)
        a[0] = '\0';
    else
        std::memmove(a, a + n, size_t(len - n) + 1);
    return a;
}

char *set_char(char *a, int pos, char c)
{
    if (pos >= 0 && pos < text_len(a))
        a[pos] = c;
    return a;
}

char char_at(const char *a, int pos)
{
    int len = text_len(a);
    if (pos < 0)
        pos += len;
    if (pos < 0 || pos >= len)
        return '\0';
    return a[pos];
}

char *append_char(char *a, char c)
{
    size_t len = std::strlen(a);
    a[len] = c;
    if (c != '\0')
        a[len + 1] = '\0';
    return a;
}

char *take_word(char *a, const char *separators, char *out)
{
    int n = 0;
    while (a[n] && !in_set(separators, a[n]))
        ++n;
    if (n == 0)
        return nullptr;
    std::memmove(out, a, size_t(n));
    out[n] = '\0';
    if (a[n] == '\0')
        a[0] = '\0';
    else
        drop_left(a, n + 1);
    return out;
}

char *trim_left(char *a, const char *set)
{
    int n = 0;
    while (in_set(set, a[n]))
        ++n;
    return drop_left(a, n);
}

char *trim_right(char *a, const char *set)
{
    int i = text_len(a) - 1;
    if (i < 0)
        return a;
    while (i > 0 && in_set(set, a[i]))
        --i;
    a[i + 1] = '\0';
    return a;
}

char *trim(char *a, const char *set)
{
    return trim_right(trim_left(a, set), set);
}

char *trim(char *a)
{
    return trim(a, " ");
}

char *pad(char *a, int width, char c)
{
    int w = width < 0 ? -width : width;
    int len = text_len(a);
    if (len >= w || c == '\0')
        return a;
    std::string run(size_t(w - len), c);
    if (width > 0)
        return insert(a, 0, run.c_str());
    std::memcpy(a + len, run.c_str(), run.size() + 1);
    return a;
}

char *group_digits(char *a, char sep)
{
    int p = text_find_char(a, '.');
    if (p < 0)
        p = text_len(a);
    while (p > 3) {
        p -= 3;
        insert_char(a, p, sep);
    }
    return a;
}

char *text_translate(char *a, const char *from, const char *to)
{
    DK_ASSERT(strlen( from ) == strlen( to ));
    for (char *p = a; *p; ++p) {
        const char *f = std::strchr(from, *p);
        if (f)
            *p = to[f - from];
    }
    return a;
}

char *text_upper(char *a)
{
    for (char *p = a; *p; ++p)
        *p = char(ascii_upper((unsigned char)*p));
    return a;
}

char *text_lower(char *a)
{
    for (char *p = a; *p; ++p)
        *p = char(ascii_lower((unsigned char)*p));
    return a;
}

int text_count_in_set(const char *a, const char *set, int from)
{
    int len = text_len(a);
    if (from < 0 || from >= len)
        return 0;
    int n = 0;
    for (const char *p = a; *p; ++p)
        if (in_set(set, *p))
            ++n;
    return n;
}

char *ensure_end(char *a, char c)
{
    int len = text_len(a);
    if (c == '\0' || (len > 0 && a[len - 1] == c))
        return a;
    return append_char(a, c);
}

char *ellipsize(const char *src, char *dst, int width)
{
    if (src && src != dst)
        std::memmove(dst, src, std::strlen(src) + 1);
    int len = text_len(dst);
    if (width >= len)
        return dst;
    int c = (width - 3) / 2;
    if (c < 0)
        c = 0;
    erase(dst, c, len - width + 3);
    insert(dst, c, "...");
    return dst;
}

// Index where a backward scan from the last character stops at "." or "/",
// never going below 0; -1 for an empty text.
static int scan_back_to_dot(const char *a)
{
    int i = text_len(a) - 1;
    while (i > 0 && a[i] != '.' && a[i] != '/')
        --i;
    return i;
}

char *path_ext(const char *name, char *out)
{
    int i = scan_back_to_dot(name);
    if (i > 0 && name[i] == '.' && name[i - 1] != '/')
        std::memmove(out, name + i + 1, std::strlen(name + i + 1) + 1);
    else
        out[0] = '\0';
    return out;
}

char *path_stem(const char *path, char *out)
{
    path_base(path, out);
    int i = scan_back_to_dot(out);
    if (i >= 0 && out[i] == '.')
        out[i] = '\0';
    return out;
}

int text_compare_nocase(const char *a, const char *b)
{
    for (;; a++, b++) {
        int ca = ascii_lower((unsigned char)*a), cb = ascii_lower((unsigned char)*b);
        if (ca != cb || !ca)
            return ca - cb;
    }
}

bool text_equal_nocase(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (ascii_lower((unsigned char)a[i]) != ascii_lower((unsigned char)b[i]))
            return false;
    return true;
}

const char *path_last_part(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

char *path_base(const char *path, char *out)
{
    if (!path) {
        out[0] = '\0';
        return out;
    }
    const char *from = path_last_part(path);
    std::memmove(out, from, std::strlen(from) + 1);
    return out;
}

char *path_dir(const char *path, char *out)
{
    int len = text_len(path);
    int keep = (len > 0 && path[len - 1] == '/') ? len : text_find_last_char(path, '/') + 1;
    std::memmove(out, path ? path : "", size_t(keep));
    out[keep] = '\0';
    return out;
}

char *path_normalise(const char *src, char *dst)
{
    if (src && src != dst)
        std::memmove(dst, src, std::strlen(src) + 1);
    replace_all(dst, "/./", "/");
    for (;;) {
        int r = text_find(dst, "/../", 0);
        if (r < 0)
            break;
        int j = r - 1;
        while (j >= 0 && dst[j] != '/')
            --j;
        DK_ASSERT(j >= -1);
        if (j >= 0)
            erase(dst, j + 1, r + 3 - j);
        else if (r == 0)
            erase(dst, 0, 3);
        else
            erase(dst, 0, r + 4); // relative 'a/../b' gives 'b'
    }
    return dst;
}

long hex_value(const char *text)
{
    static const char digits[] = "0123456789ABCDEF";
    char s[256];
    std::snprintf(s, sizeof s, "%s", text ? text : "");
    trim(text_upper(s), " ");
    // Unsigned arithmetic: long texts wrap instead of overflowing.
    unsigned long sum = 0, weight = 1;
    for (int i = text_len(s) - 1; i >= 0; --i, weight *= 16) {
        const char *d = std::strchr(digits, s[i]);
        if (d)
            sum += (unsigned long)(d - digits) * weight;
        else
            sum = 0;
    }
    return long(sum);
}

String time_text(time_t t)
{
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm tm {};
    String r;
    if (!localtime_r(&t, &tm))
        return r;
    r.format("%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[tm.tm_wday % 7], months[tm.tm_mon % 12],
             tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return r;
}

// The decimal number in columns from..from+n-1 of s.
static int column_number(const char *s, int from, int n)
{
    char field[8] = {};
    std::memcpy(field, s + from, size_t(n));
    return std::atoi(field);
}

time_t time_from_text(const char *text)
{
    static const char months[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
    if (text_len(text) < 24)
        return 0;
    char s[25];
    std::memcpy(s, text, 24);
    s[24] = '\0';
    text_upper(s);
    struct tm tm {};
    tm.tm_year = column_number(s, 20, 4) - 1900;
    tm.tm_sec = column_number(s, 17, 2);
    tm.tm_min = column_number(s, 14, 2);
    tm.tm_hour = column_number(s, 11, 2);
    tm.tm_mday = column_number(s, 8, 2);
    char mon[4] = {s[4], s[5], s[6], '\0'};
    int m = text_find(months, mon, 0);
    tm.tm_mon = m < 0 ? 0 : m / 3;
    tm.tm_wday = 0;
    tm.tm_yday = 0;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// ---------------------------------------------------------------------------
// TextSplitter

TextSplitter::TextSplitter(const char *separators_, int max_tokens_)
    : separators(separators_), max_tokens(max_tokens_ < 1 ? 1 : max_tokens_)
{
}

TextSplitter::~TextSplitter()
{
    destroy();
}

void TextSplitter::destroy()
{
    std::free(m_str);
    std::free(m_strarr);
    m_str = nullptr;
    m_strarr = nullptr;
    m_count = 0;
}

int TextSplitter::split(const char *text)
{
    destroy();
    m_strarr = static_cast<char **>(std::calloc(size_t(max_tokens), sizeof(char *)));
    DK_ASSERT(m_strarr);
    m_str = strdup(text ? text : "");
    DK_ASSERT(m_str);
    const char *sep = separators.c_text();
    char *p = m_str;
    while (*p) {
        while (in_set(sep, *p))
            ++p;
        if (!*p)
            break;
        m_strarr[m_count++] = p;
        if (m_count >= max_tokens)
            break; // the last token keeps the rest of the text
        while (*p && !in_set(sep, *p))
            ++p;
        if (!*p)
            break;
        *p++ = '\0';
    }
    return m_count;
}

bool TextSplitter::next_token(String &out)
{
    if (m_count < 1) {
        out.assign("");
        return false;
    }
    out.assign(m_strarr[--m_count]);
    return true;
}

const char *TextSplitter::token(int i) const
{
    return (i >= 0 && i < m_count) ? m_strarr[i] : nullptr;
}
