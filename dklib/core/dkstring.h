// The dynamic string type String, the in-place text functions over plain
// terminated character arrays, and TextSplitter.
//
// Positions are 0-based character indices. An absent text is nullptr; where a
// text argument may be absent it is treated as the empty text. Characters are
// single bytes; letter-case handling knows only ASCII letters.
#pragma once

#include <ctime>

// ---------------------------------------------------------------------------
// String: a growable character string kept in 256-byte blocks. The buffer is
// always exactly blocks * 256 bytes, zero-filled beyond the text, and is
// re-fitted after every change, so it also shrinks when the text drops below
// a block boundary. Copies are deep. Every change ends with the invariant
// check (a failure stops the program with "target.check()").
class String {
public:
    static constexpr int BLOCK = 256;

    String();
    String(const char *text); // implicit on purpose: String s = "abc";
    String(const String &other);
    ~String();

    String &operator=(const String &other);
    String &operator=(const char *text);
    String &operator+=(const String &other);
    String &operator+=(const char *text);
    String &operator+=(char c);

    const char *c_text() const { return m_buf; }
    int length() const { return m_len; }
    int blocks() const { return m_blocks; }
    // length equals the length of the terminated text and fits the blocks.
    bool check() const;

    void assign(const char *text);
    void assign(const String &other);
    void assign_n(const char *text, int n);
    void append(const char *text);
    void append(const String &other);
    void append_char(char c);

    void assign_int(int v);
    void assign_long(long v);
    void assign_real(double d);  // "%.10lf" without trailing zeros and point
    void assign_whole(double d); // "%.0lf"
    // printf-style into a 1024-byte scratch area (at most 1023 characters);
    // returns the number of characters stored.
    int format(const char *fmt, ...) __attribute__((format(printf, 2, 3)));

    void repeat(int n);
    void erase(int pos, int count);
    void insert(int pos, const char *text);
    void insert_char(int pos, char c);
    void replace_all(const char *pattern, const char *replacement);
    void assign_substr(const char *text, int pos, int count);
    void truncate(int pos);
    void keep_right(int n);
    void drop_left(int n);
    void drop_right(int n);
    void trim_left(const char *set);
    void trim_right(const char *set);
    void trim(const char *set);
    void trim(); // the set " "
    void pad(int width, char c = ' ');
    void group_digits(char sep = ',');
    void set_char(int pos, char c);
    char char_at(int pos) const;
    // Cuts the first word (and the one separator ending it) off the front
    // into out; returns out, or nullptr when the String is empty or begins
    // with a separator (then nothing changes).
    char *take_word(const char *separators, char *out);
    void ensure_end(char c);
    void ellipsize(int width);

    // Byte comparison, or letter case ignored when ignore_case is set.
    bool operator==(const char *text) const;
    bool operator==(const String &other) const;

    // When non-zero, equality ignores letter case; every constructor clears it.
    int ignore_case = 0;

private:
    int m_len = 0;
    char *m_buf = nullptr;
    int m_blocks = 0;

    void fit(int n);
    void set_text(const char *p, int n);
    void grow_for(int n);
    void finish();
};

String operator+(const String &a, const String &b);
String operator+(const String &a, const char *b);
String operator+(const char *a, const String &b);

// Formats into a scratch area of size + 1 bytes and assigns the result to
// target; returns the number of characters stored.
int format_into(int size, String &target, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

// ---------------------------------------------------------------------------
// Text functions. They work in place on a caller-owned terminated array and
// return it; the caller guarantees room for the result.

char *repeat(char *a, int n); // room for n * length + 1 bytes
int text_find_char(const char *a, char c, int from = 0);
int text_find_last_char(const char *a, char c);
int text_find(const char *a, const char *sub, int from = 0);
// Searches from length(a) - length(sub) down to position 1: an occurrence
// only at position 0 is not found.
int text_find_last(const char *a, const char *sub);
char *erase(char *a, int pos, int count);
char *insert(char *a, int pos, const char *sub);
char *insert_char(char *a, int pos, char c);
char *replace_all(char *a, const char *pattern, const char *replacement);
char *truncate(char *a, int n);
char *drop_left(char *a, int n);
char *set_char(char *a, int pos, char c);
char char_at(const char *a, int pos);
char *append_char(char *a, char c);
char *take_word(char *a, const char *separators, char *out);
char *trim_left(char *a, const char *set);
// Never removes the character at position 0.
char *trim_right(char *a, const char *set);
char *trim(char *a, const char *set);
char *trim(char *a);
char *pad(char *a, int width, char c = ' ');
char *group_digits(char *a, char sep = ',');
// Stops the program with "strlen( from ) == strlen( to )" on unequal lists.
char *text_translate(char *a, const char *from, const char *to);
char *text_upper(char *a);
char *text_lower(char *a);
// ASCII letters folded to lower (upper) case; every other byte stays itself.
inline int ascii_lower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}
inline int ascii_upper(int c)
{
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
// The value of one hexadecimal digit (either case), -1 for any other byte.
inline int hex_digit_value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = ascii_lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}
// Compares as bytes with ASCII letters folded to lower case: <0, 0, >0.
int text_compare_nocase(const char *a, const char *b);
// The first n bytes of a and b equal but for the case of ASCII letters.
bool text_equal_nocase(const char *a, const char *b, size_t n);
// Characters of the whole of a that belong to set, when 0 <= from < length.
int text_count_in_set(const char *a, const char *set, int from = 0);
char *ensure_end(char *a, char c);
// src may be absent: dst is then shortened in place.
char *ellipsize(const char *src, char *dst, int width);

char *path_ext(const char *name, char *out);
char *path_stem(const char *path, char *out);
char *path_base(const char *path, char *out);
// The part of path after its last "/" (all of it without one), in place.
const char *path_last_part(const char *path);
char *path_dir(const char *path, char *out);
// src may be absent: dst is then normalised in place.
char *path_normalise(const char *src, char *dst);

long hex_value(const char *text);
// 'Www Mmm dd hh:mm:ss yyyy' in local time, without the newline.
String time_text(time_t t);
// Inverse of time_text; a text shorter than 24 characters gives 0.
time_t time_from_text(const char *text);

// ---------------------------------------------------------------------------
// TextSplitter: cuts a text into at most max tokens tokens at any of the
// separator characters. Runs of separators count as one; the last token
// allowed runs to the end of the text, separators included. Tokens are
// handed out last first.
class TextSplitter {
public:
    explicit TextSplitter(const char *separators = " ,;\t", int max_tokens = 32);
    ~TextSplitter();
    TextSplitter(const TextSplitter &) = delete;
    TextSplitter &operator=(const TextSplitter &) = delete;

    int split(const char *text);
    // out becomes the last token not yet handed out (and false is returned
    // with out empty when none is left).
    bool next_token(String &out);
    int count() const { return m_count; }
    // Token i (0 <= i < count) without handing it out; nullptr otherwise.
    const char *token(int i) const;
    const char *operator[](int i) const { return token(i); }
    void destroy();

    String separators;
    int max_tokens;

private:
    int m_count = 0;
    char *m_str = nullptr;
    char **m_strarr = nullptr;
};
