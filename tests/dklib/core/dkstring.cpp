/*
 * Tests String, whose storage grows and shrinks in blocks with its length, and the free functions
 * that edit a caller's char buffer in place or take paths, numbers and times apart. Most tests are
 * tables of input and expected text; the trimming, padding, grouping and ellipsizing tables also
 * run the String method on the same rows, so both forms have to agree. TextSplitter is checked for
 * splitting in order and handing out tokens from the end. Positions out of range are mostly
 * ignored or answered with a neutral value, while a broken String invariant ends the process.
 */
#include <gtest/gtest.h>

#include "dkstring.h"
#include "fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Gives an in-place editor a writable copy, since literals cannot be modified; the text has to fit
// 512 bytes with its terminator. The parameter type also selects the one-argument overload of a
// function such as trim. The result is copied into a std::string before buf goes out of scope.
std::string run(const char *text, char *(*fn)(char *))
{
    char buf[512];
    std::strcpy(buf, text);
    return fn(buf);
}

// ---------------------------------------------------------------------------
// String capacity

TEST(StringBlocks, GrowsAndShrinksAtBlockBoundaries)
{
    String s;
    EXPECT_EQ(s.blocks(), 1);
    EXPECT_EQ(s.length(), 0);
    EXPECT_STREQ(s.c_text(), "");

    s.repeat(0);
    s.assign(std::string(255, 'a').c_str());
    // The terminator counts towards the block: 255 characters plus NUL still fit one, the 256th
    // character needs a second.
    EXPECT_EQ(s.blocks(), 1);
    s.append_char('b');
    EXPECT_EQ(s.length(), 256);
    EXPECT_EQ(s.blocks(), 2);
    // Shrinking gives the block back at the same boundary at which it was added, so the count
    // depends on the current length alone.
    s.truncate(255);
    EXPECT_EQ(s.blocks(), 1);
    EXPECT_EQ(s.char_at(-1), 'a');

    s.assign(std::string(300, 'x').c_str());
    EXPECT_EQ(s.blocks(), 2);
    s.truncate(10);
    EXPECT_EQ(s.blocks(), 1);
    EXPECT_STREQ(s.c_text(), "xxxxxxxxxx");

    // Growth through every growing operation keeps the text intact.
    String g("ab");
    // Two characters 300 times make 600, and 601 bytes with the terminator take three blocks of
    // 256.
    g.repeat(300);
    EXPECT_EQ(g.length(), 600);
    EXPECT_EQ(g.blocks(), 3);
    g.drop_left(590);
    EXPECT_STREQ(g.c_text(), "ababababab");
    EXPECT_EQ(g.blocks(), 1);
    // A negative width pads on the right: 501 dots bring ten characters to 511, which with the
    // terminator fill exactly two blocks.
    g.pad(-511, '.');
    EXPECT_EQ(g.length(), 511);
    EXPECT_EQ(g.blocks(), 2);
    g.keep_right(3);
    EXPECT_STREQ(g.c_text(), "...");
    EXPECT_EQ(g.blocks(), 1);
}

TEST(StringBlocks, SelfReferencingArgumentsSurviveReallocation)
{
    String s(std::string(200, 'q').c_str());
    s.append(s.c_text()); // crosses into a second block while reading itself
    EXPECT_EQ(s.length(), 400);
    EXPECT_EQ(s.blocks(), 2);
    // The source is the last ten characters of the string's own buffer. They have to be copied
    // before the smaller block replaces the old one, or the read would hit freed memory.
    s.assign(s.c_text() + 390);
    EXPECT_EQ(s.length(), 10);
    EXPECT_EQ(s.blocks(), 1);
    // Opening the gap at position 5 moves part of the text being inserted, so the source has to be
    // kept apart from the move.
    s.insert(5, s.c_text());
    EXPECT_EQ(s.length(), 20);
}

TEST(StringBlocks, CopiesAreDeep)
{
    String a("one");
    String b(a);
    String c;
    // Covers assignment separately from the copy constructor above; sharing a buffer in either
    // would let the 'X' written to a show up in the copy.
    c = a;
    a.set_char(0, 'X');
    EXPECT_EQ(a, "Xne");
    EXPECT_EQ(b, "one");
    EXPECT_EQ(c, "one");
    EXPECT_NE(a.c_text(), b.c_text());
}

TEST(StringDeath, BrokenLengthStopsWithInvariantText)
{
    EXPECT_EXIT(
        {
            String s("abc");
            s.set_char(1, '\0');
        },
        testing::ExitedWithCode(1), "Assertion failed at dkstring line [0-9]+: target\\.check\\(\\)");
}

TEST(StringDeath, TranslateListsOfUnequalLength)
{
    char buf[8] = "abc";
    // The two lists are paired position by position, so 'b' would have no replacement here. The
    // blanks inside the parentheses belong to the expected message.
    EXPECT_EXIT(text_translate(buf, "ab", "x"), testing::ExitedWithCode(1),
                "Assertion failed at dkstring line [0-9]+: strlen\\( from \\) == strlen\\( to \\)");
}

// ---------------------------------------------------------------------------
// String operations

TEST(StringOps, AssignAppendAndConcatenate)
{
    String s("x");
    // Null counts as empty text for assign() and, further down, leaves the string unchanged for
    // append().
    s.assign(nullptr);
    EXPECT_EQ(s.length(), 0);
    EXPECT_STREQ(s.c_text(), "");
    s.assign("abc");
    s.assign("");
    EXPECT_EQ(s.length(), 0);

    s.assign_n("abcdef", 3);
    EXPECT_EQ(s, "abc");
    // The count is an upper limit: copying stops at the terminator, so asking for 10 characters of
    // "ab" reads nothing past it.
    s.assign_n("ab", 10);
    EXPECT_EQ(s, "ab");
    s.append(nullptr);
    s.append("");
    // Storing a NUL would make the length disagree with the text, so this append does nothing.
    s.append_char('\0');
    EXPECT_EQ(s, "ab");

    String t = s + "c";
    EXPECT_EQ(t, "abc");
    EXPECT_EQ("<" + t + String(">"), "<abc>");
    EXPECT_EQ(s, "ab"); // operands untouched
}

// The rows fix plain notation: 1234567890.0 shows all ten digits, where printf's default %g would
// switch to an exponent. The "-0" for -0.25 keeps the sign, which a detour through an integer
// would lose.
TEST(StringOps, Numbers)
{
    struct Case {
        double d;
        const char *real;
        const char *whole;
    } cases[] = {
        {2.5, "2.5", "2"},     {3.0, "3", "3"},          {0.1, "0.1", "0"},
        {100.0, "100", "100"}, {-0.25, "-0.25", "-0"},   {0.0, "0", "0"},
        {1234567890.0, "1234567890", "1234567890"},
    };
    for (const Case &c : cases) {
        String s;
        s.assign_real(c.d);
        EXPECT_EQ(s, c.real) << c.d;
        s.assign_whole(c.d);
        EXPECT_EQ(s, c.whole) << c.d;
    }
    String s;
    s.assign_int(-42);
    EXPECT_EQ(s, "-42");
    // Does not fit 32 bits, so a conversion through int would change the digits.
    s.assign_long(9876543210L);
    EXPECT_EQ(s, "9876543210");
}

TEST(StringOps, FormatIsBoundedByItsScratchArea)
{
    String s;
    std::string big(2000, 'z');
    // The result is the number of characters kept, not the 2000 that snprintf would report. 1023
    // characters and the terminator fill a scratch area of 1024 bytes.
    EXPECT_EQ(s.format("%s", big.c_str()), 1023);
    EXPECT_EQ(s.length(), 1023);
    EXPECT_EQ(s.format("%d-%s", 7, "x"), 3);
    EXPECT_EQ(s, "7-x");

    // Here the limit counts characters without the terminator: 4 keeps "abcd", not "abc".
    EXPECT_EQ(format_into(4, s, "%s", "abcdefgh"), 4);
    EXPECT_EQ(s, "abcd");
}

TEST(StringOps, PositionsAndCutting)
{
    struct Case {
        const char *name;
        // The lambdas capture nothing, so they convert to plain function pointers and a row stays
        // a simple aggregate.
        void (*op)(String &);
        const char *result;
    } cases[] = {
        {"insert at length appends", [](String &s) { s.insert(3, "X"); }, "abcX"},
        {"insert past length", [](String &s) { s.insert(4, "X"); }, "abc"},
        {"insert at -1", [](String &s) { s.insert(-1, "X"); }, "abc"},
        {"insert at 0", [](String &s) { s.insert(0, "XY"); }, "XYabc"},
        {"insert empty", [](String &s) { s.insert(1, ""); }, "abc"},
        {"insert_char", [](String &s) { s.insert_char(1, '-'); }, "a-bc"},
        {"erase at length", [](String &s) { s.erase(3, 2); }, "abc"},
        {"erase past end", [](String &s) { s.erase(1, 100); }, "a"},
        {"erase the largest count", [](String &s) { s.erase(1, 2147483647); }, "a"},
        {"erase middle", [](String &s) { s.erase(1, 1); }, "ac"},
        {"truncate", [](String &s) { s.truncate(1); }, "a"},
        {"truncate past", [](String &s) { s.truncate(9); }, "abc"},
        {"keep_right", [](String &s) { s.keep_right(2); }, "bc"},
        {"keep_right more", [](String &s) { s.keep_right(5); }, "abc"},
        {"drop_left", [](String &s) { s.drop_left(1); }, "bc"},
        {"drop_left all", [](String &s) { s.drop_left(3); }, ""},
        {"drop_right", [](String &s) { s.drop_right(1); }, "ab"},
        {"drop_right all", [](String &s) { s.drop_right(7); }, ""},
        {"substr clipped", [](String &s) { s.assign_substr("hello", 3, 10); }, "lo"},
        {"substr at length", [](String &s) { s.assign_substr("hello", 5, 1); }, ""},
        {"substr negative", [](String &s) { s.assign_substr("hello", -1, 2); }, ""},
        {"substr of self", [](String &s) { s.assign_substr(s.c_text(), 1, 1); }, "b"},
        {"repeat 3", [](String &s) { s.repeat(3); }, "abcabcabc"},
        {"repeat 0", [](String &s) { s.repeat(0); }, ""},
        {"repeat -1", [](String &s) { s.repeat(-1); }, "abc"},
        {"set_char", [](String &s) { s.set_char(2, 'Z'); }, "abZ"},
        {"set_char past", [](String &s) { s.set_char(3, 'Z'); }, "abc"},
        {"ensure_end adds", [](String &s) { s.ensure_end('/'); }, "abc/"},
        {"ensure_end keeps", [](String &s) { s.ensure_end('c'); }, "abc"},
        {"replace_all grows", [](String &s) { s.replace_all("b", "bb"); }, "abbc"},
        {"replace_all none", [](String &s) { s.replace_all("q", "Q"); }, "abc"},
    };
    for (const Case &c : cases) {
        String s("abc");
        c.op(s);
        EXPECT_EQ(s, c.result) << c.name;
        // Compares the stored length with the terminator's place, since an edit could get the text
        // right and leave the length stale.
        EXPECT_EQ(s.length(), int(std::strlen(c.result))) << c.name;
    }
    String e;
    e.ensure_end('/');
    EXPECT_EQ(e, "/");
}

TEST(StringOps, CharAtCountsNegativeFromEnd)
{
    // Valid positions run from -3 to 2 for three characters. Outside them the result is NUL, which
    // cannot be mistaken for content because a String holds none.
    String s("abc");
    EXPECT_EQ(s.char_at(0), 'a');
    EXPECT_EQ(s.char_at(-1), 'c');
    EXPECT_EQ(s.char_at(-3), 'a');
    EXPECT_EQ(s.char_at(-4), '\0');
    EXPECT_EQ(s.char_at(3), '\0');
    EXPECT_EQ(String().char_at(0), '\0');
}

TEST(StringOps, EqualityAndIgnoreCase)
{
    String s("ReadMe.TXT");
    EXPECT_FALSE(s == "readme.txt");
    // The flag belongs to this one object and changes how it compares; the lengths still have to
    // match, as the next check shows.
    s.ignore_case = 1;
    EXPECT_TRUE(s == "readme.txt");
    EXPECT_FALSE(s == "readme.tx");
    String copy(s);
    EXPECT_EQ(copy.ignore_case, 0); // constructors clear it
    EXPECT_TRUE(String() == nullptr);
}

TEST(StringOps, TakeWordWalksAList)
{
    String s("a b c");
    char out[16];
    std::string walked;
    // Each call cuts the word and one separator off the front of s, so the loop ends once the text
    // is used up.
    while (s.take_word(" ", out))
        walked += std::string("[") + out + "]";
    EXPECT_EQ(walked, "[a][b][c]");
    EXPECT_EQ(s.length(), 0);

    String two("a  b");
    EXPECT_STREQ(two.take_word(" ", out), "a");
    std::strcpy(out, "keep");
    // After "a" and one blank are gone, " b" starts with a separator. No word can be taken, so
    // both the buffer and the text stay as they are; a null result therefore does not prove the
    // string is empty.
    EXPECT_EQ(two.take_word(" ", out), nullptr); // adjacent separators end the walk
    EXPECT_STREQ(out, "keep");
    EXPECT_EQ(two, " b");
}

TEST(StringOps, EllipsizeAndGroupDigitsGrowTheString)
{
    String s(std::string(254, '9').c_str());
    s.group_digits(',');
    // 254 digits form 84 groups of three with two digits left in front, so 84 commas are added and
    // the first sits at index 2. The 338 characters need a second block.
    EXPECT_EQ(s.length(), 254 + 84);
    EXPECT_EQ(s.blocks(), 2);
    EXPECT_EQ(s.char_at(2), ',');
    s.ellipsize(10);
    EXPECT_EQ(s.length(), 10);
    EXPECT_EQ(s.blocks(), 1);
    // Ten columns less three dots leave seven: three from the front and four from the back, commas
    // included.
    EXPECT_EQ(s, "99,...,999");
}

// ---------------------------------------------------------------------------
// Text functions

TEST(TextFind, Positions)
{
    EXPECT_EQ(text_find_char("abcabc", 'c', 0), 2);
    EXPECT_EQ(text_find_char("abcabc", 'c', 3), 5);
    EXPECT_EQ(text_find_char("abc", 'a', 3), -1);
    EXPECT_EQ(text_find_char("", 'a', 0), -1);
    EXPECT_EQ(text_find_last_char("a/b/c", '/'), 3);
    EXPECT_EQ(text_find_last_char("abc", '/'), -1);
    // The search starts at 2, past the match at 1, yet the result counts from the start of the
    // text.
    EXPECT_EQ(text_find("abcabc", "bc", 2), 4);
    EXPECT_EQ(text_find("abc", "", 3), -1);
    EXPECT_EQ(text_find("abc", "x", 0), -1);
    EXPECT_EQ(text_find_last("abcabc", "abc"), 3);
    EXPECT_EQ(text_find_last("abc", "abc"), -1);
    EXPECT_EQ(text_find_last("abc", "abcd"), -1);
    EXPECT_EQ(text_find_last("xbcbc", "bc"), 3);
}

TEST(TextEdit, InPlaceEdits)
{
    struct Case {
        const char *name;
        const char *text;
        // Each operation works in the caller's buffer and returns it, so the buffer has to hold
        // the longest result, not just the input.
        char *(*op)(char *);
        const char *result;
    } cases[] = {
        {"erase at length", "abc", [](char *a) { return erase(a, 3, 5); }, "abc"},
        {"erase to end", "abc", [](char *a) { return erase(a, 1, 100); }, "a"},
        {"erase exact tail", "abc", [](char *a) { return erase(a, 1, 2); }, "a"},
        {"erase the largest count", "abc", [](char *a) { return erase(a, 2, 2147483647); }, "ab"},
        {"erase negative", "abc", [](char *a) { return erase(a, -1, 1); }, "abc"},
        {"insert at length", "abc", [](char *a) { return insert(a, 3, "d"); }, "abcd"},
        {"insert past", "abc", [](char *a) { return insert(a, 4, "d"); }, "abc"},
        {"newlines", "a\nb\n", [](char *a) { return replace_all(a, "\n", "\r\n"); }, "a\r\nb\r\n"},
        {"shrink", "aXXbXX", [](char *a) { return replace_all(a, "XX", "-"); }, "a-b-"},
        {"no rescan", "aa", [](char *a) { return replace_all(a, "a", "aa"); }, "aaaa"},
        {"repeat", "ab", [](char *a) { return repeat(a, 3); }, "ababab"},
        {"repeat 0", "ab", [](char *a) { return repeat(a, 0); }, ""},
        {"drop_left", "abc", [](char *a) { return drop_left(a, 2); }, "c"},
        {"drop_left all", "abc", [](char *a) { return drop_left(a, 3); }, ""},
        {"truncate", "abc", [](char *a) { return truncate(a, 0); }, ""},
        {"append_char", "ab", [](char *a) { return append_char(a, 'c'); }, "abc"},
        {"ensure_end", "", [](char *a) { return ensure_end(a, '/'); }, "/"},
        {"ensure_end kept", "a/", [](char *a) { return ensure_end(a, '/'); }, "a/"},
        {"translate", "a\\b\\c", [](char *a) { return text_translate(a, "\\", "/"); }, "a/b/c"},
        {"upper", "aZ9_ä", [](char *a) { return text_upper(a); }, "AZ9_ä"},
        {"lower", "AbC", [](char *a) { return text_lower(a); }, "abc"},
    };
    for (const Case &c : cases) {
        char buf[64];
        std::strcpy(buf, c.text);
        EXPECT_STREQ(c.op(buf), c.result) << c.name;
    }
    EXPECT_EQ(char_at("abc", -1), 'c');
    EXPECT_EQ(char_at("abc", 5), '\0');
    EXPECT_EQ(text_count_in_set("a,b;c", ",;", 0), 2);
    EXPECT_EQ(text_count_in_set("a,b;c", ",;", 4), 2); // from only gates the count
    // A start equal to the length, or a negative one, is out of range and gives 0.
    EXPECT_EQ(text_count_in_set("a,b;c", ",;", 5), 0);
    EXPECT_EQ(text_count_in_set("a,b;c", ",;", -1), 0);
}

TEST(TextEdit, TakeWord)
{
    struct Case {
        const char *text;
        const char *word; // nullptr: nothing returned
        const char *rest;
    } cases[] = {
        {"abc", "abc", ""},     {" abc", nullptr, " abc"}, {"", nullptr, ""},
        {"a b", "a", "b"},      {"a,;b", "a", ";b"},       {"ab;", "ab", ""},
    };
    for (const Case &c : cases) {
        // Filled beforehand so that a write to the output without a word to return is noticed.
        char text[32], out[32] = "untouched";
        std::strcpy(text, c.text);
        char *r = take_word(text, " ,;", out);
        if (c.word) {
            EXPECT_EQ(r, out) << c.text;
            EXPECT_STREQ(out, c.word) << c.text;
        } else {
            EXPECT_EQ(r, nullptr) << c.text;
            EXPECT_STREQ(out, "untouched") << c.text;
        }
        EXPECT_STREQ(text, c.rest) << c.text;
    }
}

TEST(TextEdit, Trim)
{
    struct Case {
        // The last three are the expected results of trim_left, trim_right and trim on the same
        // text.
        const char *text, *set, *left, *right, *both;
    } cases[] = {
        {"xx", "x", "", "x", ""},
        {"   ", " ", "", " ", ""},
        {"/", "/", "", "/", ""},
        {"  a b  ", " ", "a b  ", "  a b", "a b"},
        {"\t a \t", " ", "\t a \t", "\t a \t", "\t a \t"},
        {"-+a+-", "+-", "a+-", "-+a", "a"},
        {"", " ", "", "", ""},
        {"abc", "", "abc", "abc", "abc"},
    };
    for (const Case &c : cases) {
        char buf[32];
        // Copied afresh before each call because the previous one changed the buffer.
        std::strcpy(buf, c.text);
        EXPECT_STREQ(trim_left(buf, c.set), c.left) << '"' << c.text << '"';
        std::strcpy(buf, c.text);
        EXPECT_STREQ(trim_right(buf, c.set), c.right) << '"' << c.text << '"';
        std::strcpy(buf, c.text);
        EXPECT_STREQ(trim(buf, c.set), c.both) << '"' << c.text << '"';

        String s(c.text);
        s.trim_right(c.set);
        EXPECT_EQ(s, c.right);
        s.assign(c.text);
        s.trim(c.set);
        EXPECT_EQ(s, c.both);
    }
    // Without a set only blanks are trimmed: the last blank goes, the tab before it stays.
    EXPECT_EQ(run("  a\t ", trim), "a\t");
}

TEST(TextEdit, PadGroupEllipsize)
{
    struct Pad {
        const char *text;
        // A positive width fills on the left, a negative one on the right. Text already that wide
        // is never cut: "abc" with -2 stays whole.
        int width;
        char c;
        const char *result;
    } pads[] = {
        {"ab", 5, ' ', "   ab"}, {"ab", -5, '.', "ab..."}, {"abc", 3, '*', "abc"},
        {"abc", -2, '*', "abc"},  {"", 2, '0', "00"},      {"ab", 0, ' ', "ab"},
    };
    for (const Pad &p : pads) {
        char buf[32];
        std::strcpy(buf, p.text);
        EXPECT_STREQ(pad(buf, p.width, p.c), p.result) << p.text << " " << p.width;
        String s(p.text);
        s.pad(p.width, p.c);
        EXPECT_EQ(s, p.result);
    }

    // Groups are counted leftwards from the decimal point, or from the end if there is none.
    // Digits after the point are left alone, so "1234.5678" becomes "1,234.5678".
    struct Pair {
        const char *text, *result;
    } groups[] = {
        {"123", "123"},           {"1234", "1,234"},          {"1234567", "1,234,567"},
        {"1234.5678", "1,234.5678"}, {"-123", "-,123"},       {"", ""},
        {"123456", "123,456"},    {".12345", ".12345"},
    };
    for (const Pair &g : groups) {
        char buf[32];
        std::strcpy(buf, g.text);
        EXPECT_STREQ(group_digits(buf, ','), g.result) << g.text;
        String s(g.text);
        s.group_digits(',');
        EXPECT_EQ(s, g.result);
    }

    struct Ell {
        const char *text;
        // The width covers the dots. What remains is split in half with the odd character going to
        // the tail: 10 gives 3 + 3 + 4, and 4 gives the dots and one final character.
        int width;
        const char *result;
    } ells[] = {
        {"abcdefghijklmnop", 10, "abc...mnop"}, {"abcdefghijklmnop", 16, "abcdefghijklmnop"},
        {"abcdefghijklmnop", 15, "abcdef...klmnop"}, {"abcd", 3, "..."},
        {"abcde", 4, "...e"}, {"", 5, ""},
    };
    for (const Ell &e : ells) {
        char buf[32];
        EXPECT_STREQ(ellipsize(e.text, buf, e.width), e.result) << e.text << " " << e.width;
        EXPECT_EQ(int(std::strlen(buf)), std::min<int>(e.width, int(std::strlen(e.text))));
        String s(e.text);
        s.ellipsize(e.width);
        EXPECT_EQ(s, e.result);
    }
    char inplace[32] = "abcdefghijklmnop";
    // With a null source the buffer is both input and output.
    EXPECT_STREQ(ellipsize(nullptr, inplace, 10), "abc...mnop");
}

TEST(TextPath, ExtStemBaseDir)
{
    struct Case {
        // base is what follows the last slash and dir everything up to and including it, so dir
        // plus base gives the path again. ext is looked for in base alone, which is why the dot in
        // "a.b/c" does not count. For ".profile" both stem and ext are empty, so these two cannot
        // always rebuild the name.
        const char *path, *ext, *stem, *base, *dir;
    } cases[] = {
        {"a.tar.gz", "gz", "a.tar", "a.tar.gz", ""},
        {"dir/a.tar.gz", "gz", "a.tar", "a.tar.gz", "dir/"},
        {".profile", "", "", ".profile", ""},
        {"dir/.profile", "", "", ".profile", "dir/"},
        {"a.b/c", "", "c", "c", "a.b/"},
        {"abc", "", "abc", "abc", ""},
        {"a.", "", "a", "a.", ""},
        {"/usr/src/", "", "", "", "/usr/src/"},
        {"/x", "", "x", "x", "/"},
        {"", "", "", "", ""},
        {"..", "", ".", "..", ""},
    };
    for (const Case &c : cases) {
        char out[64];
        EXPECT_STREQ(path_ext(c.path, out), c.ext) << c.path;
        EXPECT_STREQ(path_stem(c.path, out), c.stem) << c.path;
        EXPECT_STREQ(path_base(c.path, out), c.base) << c.path;
        EXPECT_STREQ(path_dir(c.path, out), c.dir) << c.path;
    }
    char same[32] = "dir/name.c";
    EXPECT_STREQ(path_base(same, same), "name.c"); // the output may be the input
}

TEST(TextPath, Normalise)
{
    struct Case {
        const char *src, *result;
    } cases[] = {
        {"/a/./b/../c/", "/a/c/"},
        {"/../", "/"},
        {"/a/b/../c", "/a/c"},
        {"/../x", "/x"},
        {"/a/../../x", "/x"},
        {"/a/b/c/../../d/", "/a/d/"},
        {"/a/..", "/a/.."}, // no final slash: left alone
        {"/a/b/", "/a/b/"},
        {"a/../b", "b"},
        {"/a/././b", "/a/./b"}, // a single pass over "/./"
    };
    for (const Case &c : cases) {
        char out[64];
        EXPECT_STREQ(path_normalise(c.src, out), c.result) << c.src;
        // The second run puts the path in the output buffer and passes null as source, so the same
        // rows cover in-place use.
        std::strcpy(out, c.src);
        EXPECT_STREQ(path_normalise(nullptr, out), c.result) << c.src;
    }
}

TEST(TextNumbers, HexValue)
{
    struct Case {
        const char *text;
        long value;
    } cases[] = {
        {"1F", 31},  {"ff", 255}, {"1G2", 256}, {"  10  ", 16}, {"", 0},
        {"0", 0},    {"G", 0},    {"12G", 288},  {"FFFFFFFF", 0xFFFFFFFFL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex_value(c.text), c.value) << c.text;
    EXPECT_EQ(hex_value(nullptr), 0);
}

class TimeText : public testing::Test {
protected:
    void SetUp() override
    {
        // Created before setenv() so that the guard exists while TZ still has its outer value.
        tz.emplace("TZ");
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        // The guard has to go before tzset(), which rereads TZ; the other way round, the C library
        // would keep UTC for later tests.
        tz.reset();
        tzset();
    }
    // Optional so that SetUp() and TearDown() decide when the guard is made and destroyed, which a
    // plain member would leave to the fixture's own lifetime.
    std::optional<EnvGuard> tz;
};

TEST_F(TimeText, LayoutAndRoundTrip)
{
    struct Case {
        time_t t;
        const char *text;
    } cases[] = {
        {0, "Thu Jan  1 00:00:00 1970"},
        {960422400, "Thu Jun  8 00:00:00 2000"},
        {1700000000, "Tue Nov 14 22:13:20 2023"},
        {951782400 + 86399, "Tue Feb 29 23:59:59 2000"},
    };
    for (const Case &c : cases) {
        String s = time_text(c.t);
        EXPECT_EQ(s, c.text) << c.t;
        // The layout of ctime() without its newline; a one-digit day is padded with a blank, which
        // keeps the length fixed.
        EXPECT_EQ(s.length(), 24);
        EXPECT_EQ(time_from_text(c.text), c.t) << c.text;
    }
}

TEST_F(TimeText, FromTextEdges)
{
    // Text shorter than the 24-character layout gives 0, the same value as the epoch itself, so
    // callers cannot tell the two apart.
    EXPECT_EQ(time_from_text("Thu Jan  1 00:00:00 197"), 0); // 23 characters
    EXPECT_EQ(time_from_text(nullptr), 0);
    // Case and the weekday name do not matter; an unknown month is January.
    EXPECT_EQ(time_from_text("xxx JUN  8 00:00:00 2000"), 960422400);
    EXPECT_EQ(time_from_text("Mon jun 08 00:00:00 2000"), 960422400);
    EXPECT_EQ(time_from_text("Mon Xyz  1 00:00:00 1970"), 0);
    // Anything after the 24th character is ignored; the second of January is one day, 86400
    // seconds, after the epoch.
    EXPECT_EQ(time_from_text("Mon Xyz  2 00:00:00 1970 trailing"), 86400);
}

// ---------------------------------------------------------------------------
// TextSplitter

TEST(TextSplitter, Tokens)
{
    struct Case {
        const char *seps;
        // The most tokens to produce. The last one takes the rest of the text unsplit, separators
        // included: with 2, "a  b  c  " gives "a" and "b  c  ". Separators in front of a token are
        // still skipped, even with a limit of 1.
        int max;
        const char *text;
        std::vector<std::string> tokens; // first to last
    } cases[] = {
        {" ", 32, " a  b ", {"a", "b"}},
        {" ,;\t", 32, "*.c, *.h;*.txt", {"*.c", "*.h", "*.txt"}},
        {" ", 2, "a b c", {"a", "b c"}},
        {" ", 2, "a  b  c  ", {"a", "b  c  "}},
        {" ", 1, "  a b", {"a b"}},
        {" ", 32, "", {}},
        {" ,", 32, " ,, ", {}},
        {" ", 32, "one", {"one"}},
    };
    for (const Case &c : cases) {
        TextSplitter ts(c.seps, c.max);
        // Fatal on purpose: with a wrong count the loop below would index past c.tokens.
        ASSERT_EQ(ts.split(c.text), int(c.tokens.size())) << c.text;
        for (int i = 0; i < ts.count(); ++i)
            EXPECT_STREQ(ts.token(i), c.tokens[size_t(i)].c_str()) << c.text;
        EXPECT_EQ(ts.token(ts.count()), nullptr);
        EXPECT_EQ(ts[-1], nullptr);
        String tok("stale");
        // Tests before decrementing, because an unsigned index cannot drop below 0 to end the
        // loop.
        for (size_t i = c.tokens.size(); i-- > 0;) {
            EXPECT_TRUE(ts.next_token(tok));
            EXPECT_EQ(tok, c.tokens[i].c_str()) << c.text; // last first
        }
        // Once the tokens are used up, the call also empties tok; for rows without tokens this is
        // what removes "stale".
        EXPECT_FALSE(ts.next_token(tok));
        EXPECT_EQ(tok.length(), 0);
        EXPECT_EQ(ts.count(), 0);
    }
}

TEST(TextSplitter, SplitAgainReplacesTheTokens)
{
    TextSplitter ts(" ", 32);
    ts.split("a b c d");
    String tok;
    // Takes "d" and leaves three tokens, so the next split has to discard leftovers; appending to
    // them would give a count of 4.
    ts.next_token(tok);
    EXPECT_EQ(ts.split("x"), 1);
    EXPECT_STREQ(ts[0], "x");
    ts.destroy();
    EXPECT_EQ(ts.count(), 0);
    EXPECT_FALSE(ts.next_token(tok));
}

} // namespace
