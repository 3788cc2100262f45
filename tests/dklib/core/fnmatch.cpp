/*
 * Runs tables of pattern, name, flags and expected answer through match_name, one table for each
 * group of rules. A shared helper compares every row and prints the failing one, so a new case
 * needs only a new line. The tables often repeat a pair with and without a flag, which shows that
 * the flag alone changes the answer.
 */
#include <gtest/gtest.h>

#include "fnmatch.h"

#include <iterator>

namespace {

struct NameCase {
    const char *pattern;
    const char *name;
    int flags;
    bool match;
};

void check(const NameCase *cases, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        const NameCase &c = cases[i];
        int r = match_name(c.pattern, c.name, c.flags);
        // Zero means a match. Any other result must be exactly MN_NOMATCH, so a separate error
        // code for an odd pattern would fail here. The message names the row because all rows
        // share this line.
        EXPECT_EQ(r == 0, c.match) << "'" << c.pattern << "' '" << c.name << "' flags " << c.flags;
        if (r != 0) {
            EXPECT_EQ(r, MN_NOMATCH);
        }
    }
}

} // namespace

TEST(MatchName, WildcardsAndLiterals)
{
    // A "*" may stand for nothing, while "?" needs exactly one character. The row with five stars
    // can never match, as the name has no "b"; a matcher that tried every way to share out the
    // letters would take very long to find that out.
    const NameCase cases[] = {
        {"*", "", 0, true},
        {"*", "anything", 0, true},
        {"", "", 0, true},
        {"", "a", 0, false},
        {"a?c", "abc", 0, true},
        {"a?c", "ac", 0, false},
        {"a?c", "abbc", 0, false},
        {"*.txt", "notes.txt", 0, true},
        {"*.txt", "notes.txt.bak", 0, false},
        {"*.*", "README", 0, false},
        {"a*b*c", "aXbYbZc", 0, true},
        {"a*b*c", "aXbYbZ", 0, false},
        {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0, false},
        {"**x", "abx", 0, true},
        {"abc", "abc", 0, true},
        {"abc", "abd", 0, false},
        {"abc", "ABC", 0, false},
        // an unclosed "[" is an ordinary character
        {"a[b", "a[b", 0, true},
        {"a[", "a[", 0, true},
        {"a[", "ab", 0, false},
    };
    check(cases, std::size(cases));
}

TEST(MatchName, SetsWithRangesNegationAndClasses)
{
    // A "]" straight after "[" or "[!" is a member and does not close the set, and a "-" at either
    // end is a plain dash. A backslash takes the meaning from the next character: "[a\-z]" holds
    // a, the dash and z, so b is not in it.
    const NameCase cases[] = {
        {"[abc].c", "b.c", 0, true},
        {"[abc].c", "d.c", 0, false},
        {"[a-f]x", "dx", 0, true},
        {"[a-f]x", "gx", 0, false},
        {"[!a-f]x", "gx", 0, true},
        {"[!a-f]x", "dx", 0, false},
        {"[^a-f]x", "gx", 0, true},
        {"[]]", "]", 0, true},
        {"[!]]", "]", 0, false},
        {"[!]]", "a", 0, true},
        {"[a-]", "-", 0, true},
        {"[-a]", "-", 0, true},
        {"[0-9][0-9]", "42", 0, true},
        {"[[:digit:]]*", "7up", 0, true},
        {"[[:digit:]]*", "up7", 0, false},
        {"[![:alpha:]]", "_", 0, true},
        {"[[:upper:][:digit:]]", "Q", 0, true},
        {"[\\]]", "]", 0, true},
        {"[a\\-z]", "b", 0, false},
        {"[a\\-z]", "-", 0, true},
    };
    check(cases, std::size(cases));
}

TEST(MatchName, CaseFoldingIgnoresAsciiCaseOnly)
{
    // Folding also covers ranges and classes, so "Q" is in [:lower:]. The bytes C4 and E4 differ
    // by 0x20, just as "A" and "a" do, but lie outside ASCII and must stay different.
    const NameCase cases[] = {
        {"*.TXT", "notes.txt", MN_CASEFOLD, true},
        {"*.txt", "NOTES.TXT", MN_CASEFOLD, true},
        {"*.TXT", "notes.txt", 0, false},
        {"[a-c]*", "Beta", MN_CASEFOLD, true},
        {"[A-C]*", "beta", MN_CASEFOLD, true},
        {"[A-C]*", "beta", 0, false},
        {"[!a-c]*", "Beta", MN_CASEFOLD, false},
        {"[[:lower:]]", "Q", MN_CASEFOLD, true},
        {"\xc4*", "\xe4x", MN_CASEFOLD, false},
        // what every mask of the program relies on
        {"*", ".profile", MN_CASEFOLD, true},
        {"*", "dir/file", MN_CASEFOLD, true},
        {"a?c", "ac", MN_CASEFOLD, false},
        {"a\\*", "A*", MN_CASEFOLD, true},
        {"a\\*", "Ab", MN_CASEFOLD, false},
    };
    check(cases, std::size(cases));
}

TEST(MatchName, PathnameKeepsWildcardsOffSlashes)
{
    // With this flag a slash in the name is matched only by a slash written plainly in the
    // pattern; even the set "[/]" does not take it.
    const NameCase cases[] = {
        {"*", "a/b", MN_PATHNAME, false},
        {"*/*", "a/b", MN_PATHNAME, true},
        {"a?b", "a/b", MN_PATHNAME, false},
        {"a?b", "a/b", 0, true},
        {"a[/]b", "a/b", MN_PATHNAME, false},
        {"a/*.c", "a/x.c", MN_PATHNAME, true},
        {"a/*.c", "a/b/x.c", MN_PATHNAME, false},
        {"*.c", "a/x.c", MN_PATHNAME, false},
        {"*.c", "a/x.c", 0, true},
        {"*x", "a/bx", MN_PATHNAME, false},
    };
    check(cases, std::size(cases));
}

TEST(MatchName, PeriodMustBeMatchedLiterally)
{
    // The rule covers only a period at the start of the name, so "a*" still takes "a.b". In the
    // last row the slash starts no new part without MN_PATHNAME, and the period after it is
    // ordinary.
    const NameCase cases[] = {
        {"*", ".profile", MN_PERIOD, false},
        {"?profile", ".profile", MN_PERIOD, false},
        {"[.]profile", ".profile", MN_PERIOD, false},
        {".*", ".profile", MN_PERIOD, true},
        {"*", ".profile", 0, true},
        {"a*", "a.b", MN_PERIOD, true},
        // after a slash only with MN_PATHNAME
        {"a/*", "a/.b", MN_PERIOD | MN_PATHNAME, false},
        {"a/.*", "a/.b", MN_PERIOD | MN_PATHNAME, true},
        {"a*", "a/.b", MN_PERIOD, true},
    };
    check(cases, std::size(cases));
}

TEST(MatchName, EscapingAndNoEscape)
{
    // Backslashes are doubled for C++: "a\\\\b" is the pattern a\\b, which matches a\b. With
    // MN_NOESCAPE the backslash is a character to be matched, so \* takes \x but not a lone star.
    const NameCase cases[] = {
        {"\\*", "*", 0, true},
        {"\\*", "a", 0, false},
        {"\\?", "?", 0, true},
        {"\\[a]", "[a]", 0, true},
        {"a\\\\b", "a\\b", 0, true},
        {"a\\", "a\\", 0, true}, // a trailing backslash stands for itself
        {"\\*", "\\x", MN_NOESCAPE, true},
        {"\\*", "*", MN_NOESCAPE, false},
        {"[\\]", "\\", MN_NOESCAPE, true},
    };
    check(cases, std::size(cases));
}

TEST(MatchName, LeadingDirAcceptsTheRestOfThePath)
{
    const NameCase cases[] = {
        {"usr", "usr/lib/x", MN_LEADING_DIR, true},
        {"usr", "usr/lib/x", 0, false},
        {"usr", "usrx", MN_LEADING_DIR, false},
        {"u*", "usr/lib", MN_LEADING_DIR | MN_PATHNAME, true},
        {"u*", "usr/lib", MN_PATHNAME, false},
        {"*/lib", "usr/lib/x", MN_LEADING_DIR | MN_PATHNAME, true},
    };
    check(cases, std::size(cases));
}

// "é" is two bytes and one character; a byte outside UTF-8 is one
// character as well, and never the same as a character whose code it has.
TEST(MatchName, WildcardsAndSetsTakeWholeUtf8Characters)
{
    // Ranges compare character codes: é is E9 and lies between E0 and FF, while C0 does not. In
    // "\xc3z" the first byte announces a second that z cannot be, so it counts alone and the name
    // has two characters. The lone byte E9 has the same number as é but must not match it, in a
    // set or outside.
    const NameCase cases[] = {
        {"caf?", "caf\xc3\xa9", 0, true},
        {"caf??", "caf\xc3\xa9", 0, false},
        {"caf\xc3\xa9*", "caf\xc3\xa9 cr\xc3\xa8me", MN_CASEFOLD, true},
        {"caf\xc3\xa9*", "CAF\xc3\xa9.txt", MN_CASEFOLD, true},
        {"caf\xc3\xa9*", "cafe", MN_CASEFOLD, false},
        {"?.txt", "\xe4\xb8\xad.txt", 0, true},
        {"??.txt", "\xe4\xb8\xad\xe6\x96\x87.txt", 0, true},
        {"?", "\xf0\x9f\x98\x80", 0, true},
        {"a*\xc3\xa9", "ab\xc3\xa9\xc3\xa9", 0, true},
        {"*\xa9", "caf\xc3\xa9", 0, false}, // no match inside a character
        {"caf\xc3*", "caf\xc3\xa9", 0, false},
        // a combining mark is a character of its own
        {"cafe?", "cafe\xcc\x81", 0, true},
        {"caf?", "cafe\xcc\x81", 0, false},
        // sets
        {"caf[\xc3\xa9\xc3\xa8]", "caf\xc3\xa8", 0, true},
        {"caf[\xc3\xa9\xc3\xa8]", "cafe", 0, false},
        {"[!\xc3\xa9]x", "\xc3\xa9x", 0, false},
        {"[!\xc3\xa9]x", "\xc3\xa8x", 0, true},
        {"[\xc3\xa0-\xc3\xbf]", "\xc3\xa9", 0, true},
        {"[\xc3\xa0-\xc3\xbf]", "\xc3\x80", 0, false},
        {"[[:alpha:]]", "\xc3\xa9", 0, false},
        // bytes outside UTF-8
        {"?", "\xff", 0, true},
        {"??", "\xc3z", 0, true},
        {"\xe9", "\xc3\xa9", 0, false},
        {"\xe9", "\xe9", 0, true},
        {"[\xe9]", "\xc3\xa9", 0, false},
        {"*.txt", "bad\xff\xfe.txt", MN_CASEFOLD, true},
        {"\\\xc3\xa9", "\xc3\xa9", 0, true},
    };
    check(cases, std::size(cases));
}
