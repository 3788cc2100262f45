#include <gtest/gtest.h>

#include "regexp.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct FreeRegexp {
    void operator()(Regexp *r) const { std::free(r); }
};
using Program = std::unique_ptr<Regexp, FreeRegexp>;

// Compiles a pattern and returns what the engine wrote on standard output.
std::string compile_output(const char *pattern, Program *kept = nullptr)
{
    testing::internal::CaptureStdout();
    Program r(regex_compile(pattern));
    std::string out = testing::internal::GetCapturedStdout();
    if (kept)
        *kept = std::move(r);
    return out;
}

Program compile_ok(const char *pattern)
{
    Program r;
    EXPECT_EQ(compile_output(pattern, &r), "") << pattern;
    EXPECT_NE(r, nullptr) << pattern;
    return r;
}

std::string slot(const Regexp *r, int n)
{
    char buf[256];
    return regex_group_text(r, n, buf);
}

struct MatchCase {
    const char *pattern;
    const char *text;
    int offset;        // -1: no match
    const char *whole; // slot 0 on a match
};

} // namespace

TEST(Regexp, MatchesAndFindsOffsets)
{
    const MatchCase cases[] = {
        {"b+", "aabbb", 2, "bbb"},
        {"abc", "xxabcabc", 2, "abc"},
        {"abc", "ab", -1, ""},
        {"", "abc", 0, ""},
        {"a.c", "xa-cx", 1, "a-c"},
        {"a.c", "ac", -1, ""},
        // anchors
        {"^abc", "abcabc", 0, "abc"},
        {"^abc", "xabc", -1, ""},
        {"abc$", "abcabc", 3, "abc"},
        {"abc$", "abcx", -1, ""},
        {"^$", "", 0, ""},
        {"$", "abc", 3, ""},
        {"a^b", "a^b", -1, ""},
        {"x|^y", "zy", -1, ""},
        {"x|^y", "yx", 0, "y"},
        // repetition
        {"ab*c", "xacx", 1, "ac"},
        {"ab*c", "abbbc", 0, "abbbc"},
        {"ab+c", "xacabc", 3, "abc"},
        {"ab?c", "abbc ac", 5, "ac"},
        {"a*", "bbb", 0, ""},
        {"a+", "bbbaa", 3, "aa"},
        {"x.*y", "axbyczyd", 1, "xbyczy"},
        {"(ab)+", "xababab", 1, "ababab"},
        {"(ab)*c", "ababc", 0, "ababc"},
        {"(ab)?c", "abc", 0, "abc"},
        {"colou?r", "the color", 4, "color"},
        // a repetition applies to the last character of a literal run only
        {"abc*", "abab", 0, "ab"},
        {"abc+", "abab", -1, ""},
        // alternation
        {"cat|dog", "hotdog", 3, "dog"},
        {"a|b|c", "zzc", 2, "c"},
        {"(foo|bar)baz", "foobar barbaz", 7, "barbaz"},
        {"x(a|)y", "xy", 0, "xy"},
        // sets
        {"[abc]+", "xxcabz", 2, "cab"},
        {"[a-c]+", "xbcaz", 1, "bca"},
        {"[^a-c]", "abcd", 3, "d"},
        {"[]a]+", "x]a]", 1, "]a]"},
        {"[^]a]", "]]ab", 3, "b"},
        {"[-a]+", "x-a-", 1, "-a-"},
        {"[a-]+", "x-a-", 1, "-a-"},
        {"[0-9]+\\.[0-9]+", "v 12.5", 2, "12.5"},
        {"[a-a]", "ba", 1, "a"},
        {"[.*]+", "ab*.", 2, "*."},
        // backslash makes the next character literal
        {"a\\.c", "abc a.c", 4, "a.c"},
        {"\\(x\\)", "(x)", 0, "(x)"},
        {"\\\\", "a\\b", 1, "\\"},
        {"\\a", "ba", 1, "a"},
        // high bytes are ordinary characters
        {"\xe4+", "a\xe4\xe4", 1, "\xe4\xe4"},
        {"[\xe0-\xff]", "a\xf0", 1, "\xf0"},
    };
    for (const MatchCase &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        Program r = compile_ok(c.pattern);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(regex_exec(r.get(), c.text), c.offset >= 0 ? 1 : 0);
        if (c.offset >= 0) {
            EXPECT_EQ(r->startp[0] - c.text, c.offset);
            EXPECT_EQ(slot(r.get(), 0), c.whole);
        } else {
            EXPECT_EQ(r->startp[0], nullptr);
        }
        EXPECT_EQ(regex_find(c.pattern, c.text), c.offset);
        EXPECT_EQ(regex_test(c.pattern, c.text), c.offset >= 0 ? 1 : 0);
    }
}

TEST(Regexp, GroupsFillSlotsInOrderOfOpeningParentheses)
{
    Program r = compile_ok("a(b|c)+d");
    ASSERT_EQ(regex_exec(r.get(), "xabcbd"), 1);
    EXPECT_EQ(slot(r.get(), 0), "abcbd");
    EXPECT_EQ(slot(r.get(), 1), "b"); // the last repetition

    r = compile_ok("((a)(b))(c)?(x)?");
    ASSERT_EQ(regex_exec(r.get(), "abc"), 1);
    EXPECT_EQ(slot(r.get(), 1), "ab");
    EXPECT_EQ(slot(r.get(), 2), "a");
    EXPECT_EQ(slot(r.get(), 3), "b");
    EXPECT_EQ(slot(r.get(), 4), "c");
    EXPECT_EQ(r->startp[5], nullptr); // took no part
    EXPECT_EQ(slot(r.get(), 5), "");
    EXPECT_EQ(slot(r.get(), 6), "");
    EXPECT_EQ(slot(r.get(), -1), "");
    EXPECT_EQ(slot(r.get(), 16), "");

    // A failed match leaves no stale slots behind.
    ASSERT_EQ(regex_exec(r.get(), "zzz"), 0);
    for (int i = 0; i < REGEX_SLOTS; i++)
        EXPECT_EQ(r->startp[i], nullptr) << i;
}

TEST(Regexp, ConfigurationLinePatternsSplitTheirFields)
{
    Program r = compile_ok(
        "^[ \t]*u?x[ \t]*=[ \t]*([^,]*)[ \t]*,[ \t]*([^, \t]*)[ \t]*,[ \t]*([^, \t]*)[ \t]*,(.*)$");
    ASSERT_EQ(regex_exec(r.get(), "  ux = View it, F3 , .txt.doc. ,less %f"), 1);
    EXPECT_EQ(slot(r.get(), 1), "View it");
    EXPECT_EQ(slot(r.get(), 2), "F3");
    EXPECT_EQ(slot(r.get(), 3), ".txt.doc.");
    EXPECT_EQ(slot(r.get(), 4), "less %f");
    EXPECT_EQ(regex_exec(r.get(), "pek = *.gz, zcat %f"), 0);
}

TEST(Regexp, FifteenGroupsCompileSixteenDoNot)
{
    std::string fifteen, sixteen;
    for (int i = 0; i < 15; i++)
        fifteen += "(a)";
    sixteen = fifteen + "(a)";
    Program r = compile_ok(fifteen.c_str());
    ASSERT_NE(r, nullptr);
    // The slots point into the text, so it has to outlive the slot reads.
    const std::string text(15, 'a');
    ASSERT_EQ(regex_exec(r.get(), text.c_str()), 1);
    EXPECT_EQ(slot(r.get(), 15), "a");
    EXPECT_EQ(compile_output(sixteen.c_str()), "REGEXP ERROR: too many ()\n");
}

TEST(Regexp, SyntaxErrorsAreReportedOnStandardOutput)
{
    const struct {
        const char *pattern;
        const char *message;
    } cases[] = {
        {"a**", "nested *?+"},
        {"a*?", "nested *?+"},
        {"(ab)+*", "nested *?+"},
        {"(a", "unmatched ()"},
        {"(a|b", "unmatched ()"},
        {"x)", "unmatched ()"},
        {"a|b)", "unmatched ()"},
        {"(a*)*", "*+ operand could be empty"},
        {"(a|)+", "*+ operand could be empty"},
        {"()*", "*+ operand could be empty"},
        {"(^)*", "*+ operand could be empty"},
        {"[z-a]", "invalid [] range"},
        {"[a-z-9]", "invalid [] range"},
        {"[abc", "unmatched []"},
        {"[", "unmatched []"},
        {"[]", "unmatched []"},
        {"*a", "?+* follows nothing"},
        {"a|+b", "?+* follows nothing"},
        {"(?a)", "?+* follows nothing"},
        {"ab\\", "trailing \\"},
    };
    for (const auto &c : cases) {
        Program r;
        EXPECT_EQ(compile_output(c.pattern, &r), std::string("REGEXP ERROR: ") + c.message + "\n")
            << c.pattern;
        EXPECT_EQ(r, nullptr) << c.pattern;
        testing::internal::CaptureStdout();
        EXPECT_EQ(regex_test(c.pattern, "aaa"), 0);
        EXPECT_EQ(regex_find(c.pattern, "aaa"), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("REGEXP ERROR: ") + c.message + "\n" +
                      "REGEXP ERROR: " + c.message + "\n");
    }
    // The empty-operand rule does not apply to "?".
    compile_ok("(a*)?");
}

TEST(Regexp, NullArgumentsAndProgramSizeLimit)
{
    EXPECT_EQ(compile_output(nullptr), "REGEXP ERROR: NULL argument\n");

    Program r = compile_ok("a");
    testing::internal::CaptureStdout();
    EXPECT_EQ(regex_exec(nullptr, "a"), 0);
    EXPECT_EQ(regex_exec(r.get(), nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "REGEXP ERROR: NULL parameter\nREGEXP ERROR: NULL parameter\n");

    // A literal is stored byte for byte, so 40000 characters overflow the
    // 16-bit program offsets; 30000 fit.
    std::string big(40000, 'x');
    EXPECT_EQ(compile_output(big.c_str()), "REGEXP ERROR: regexp too big\n");
    std::string fits(30000, 'x');
    r = compile_ok(fits.c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(regex_exec(r.get(), (std::string("y") + fits).c_str()), 1);
    // Sets take 35 bytes each: a thousand of them are too many.
    std::string sets;
    for (int i = 0; i < 1000; i++)
        sets += "[ab]";
    EXPECT_EQ(compile_output(sets.c_str()), "REGEXP ERROR: regexp too big\n");
}

// The program layout of "x*": MAGIC, BRANCH, STAR, EXACTLY "x", END.
TEST(Regexp, DamagedProgramsAreReportedWhileMatching)
{
    const struct {
        int at;
        unsigned char value;
        const char *message;
    } cases[] = {
        {0, 0, "corrupted program"},
        {4, 0xee, "memory corruption"},  // STAR's opcode
        {7, 0xee, "internal foulup"},    // STAR's operand
        {5, 0, "corrupted pointers"},    // STAR's link to END, high byte
    };
    for (const auto &c : cases) {
        Program r = compile_ok("x*");
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->size, 15);
        ASSERT_EQ(regex_exec(r.get(), "xx"), 1);
        r->program[c.at] = c.value;
        if (c.at == 5)
            r->program[6] = 0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(regex_exec(r.get(), "xx"), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("REGEXP ERROR: ") + c.message + "\n")
            << c.at;
    }
}

TEST(Regexp, BacktrackingFindsLaterAlternatives)
{
    // Each of these needs the matcher to give back repetitions or to try a
    // later alternative after an earlier one matched part of the text.
    const MatchCase cases[] = {
        {"a*ab", "aaab", 0, "aaab"},
        {"(a|ab)c", "abc", 0, "abc"},
        {"(ab|a)(bc)", "abc", 0, "abc"},
        {"[a-z]+ing", "sing", 0, "sing"},
        {"(x+x+)+y", "xxxxxxxxxxy", 0, "xxxxxxxxxxy"},
        {".*end$", "the end of the end", 0, "the end of the end"},
        {"(a|b)*abb", "babababb", 0, "babababb"},
    };
    for (const MatchCase &c : cases) {
        Program r = compile_ok(c.pattern);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(regex_exec(r.get(), c.text), 1) << c.pattern;
        EXPECT_EQ(r->startp[0] - c.text, c.offset) << c.pattern;
        EXPECT_EQ(slot(r.get(), 0), c.whole) << c.pattern;
    }
}

namespace {

// A pattern whose backtracking would take exponential time over a line it
// does not match gives up as "no match" instead of hanging the program;
// the same pattern still finds a match where there is one.
TEST(RegexBudget, ExponentialBacktrackingGivesUpAsNoMatch)
{
    std::string text(60, 'a');
    EXPECT_EQ(regex_test("(a|a+)+$", (text + "b").c_str()), 0);
    EXPECT_EQ(regex_test("(a|a+)+b", (text + "b").c_str()), 1);
    EXPECT_EQ(regex_test("(x+x+)+y", std::string(40, 'x').c_str()), 0);
    EXPECT_EQ(regex_test("(x+x+)+y", "xxy"), 1);
}

// Sets a step budget for one test and puts the old one back.
struct StepBudget {
    long old;
    explicit StepBudget(long steps) : old(regex_set_step_budget(steps)) {}
    ~StepBudget() { regex_set_step_budget(old); }
};

std::string repeated(const char *piece, int times)
{
    std::string s;
    for (int i = 0; i < times; i++)
        s += piece;
    return s;
}

// A run of optional anchors is tried every way of taking or skipping each
// one at the start of the text; past the budget the search ends as "no
// match" even where a later position would match.
TEST(RegexBudget, SearchPastTheBudgetEndsAsNoMatch)
{
    const std::string late = repeated("^?", 16) + "ab|c";
    const std::string found_by_fuzzing = "^?^?^?^?^?^?f?^?^?^?^?^?^?^?^?^?^?^?^?^?^?^?^?^?f?^?^?^?^a";
    struct Case {
        const std::string &pattern;
        const char *text;
        long budget;
        int offset; // -1: no match
    } cases[] = {
        {late, "ac", REGEX_STEP_BUDGET, 1},
        {late, "ac", 10000, -1},
        {found_by_fuzzing, "ba", 10000, -1},
        {found_by_fuzzing, "", 10000, -1},
        // A match within the budget still counts.
        {found_by_fuzzing, "ab", 10000, 0},
    };
    for (const Case &c : cases) {
        StepBudget budget(c.budget);
        EXPECT_EQ(regex_find(c.pattern.c_str(), c.text), c.offset) << c.pattern << " budget " << c.budget;
    }
    EXPECT_EQ(regex_set_step_budget(REGEX_STEP_BUDGET), REGEX_STEP_BUDGET);
}

bool first_set_has(const Regexp *r, unsigned char c)
{
    return (r->first_set[c / 8] >> (c % 8)) & 1;
}

// The characters that can begin a match are worked out once per
// alternative, also where optional pieces follow one another and each
// alternative runs on through all the later ones.
TEST(RegexHints, FirstCharactersThroughOptionalPieces)
{
    struct Case {
        std::string pattern;
        const char *first; // every character that can begin a match
    } cases[] = {
        {"(a|b)?(c|d)?e", "abcde"},
        {"(a|b)?(c|d)?(e|f)", "abcdef"},
        {repeated("^?", 30) + "a", "a"},
        {repeated("x?y?", 14) + "z", "xyz"},
    };
    for (const Case &c : cases) {
        Program r = compile_ok(c.pattern.c_str());
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->has_first_set) << c.pattern;
        std::string first;
        for (int ch = 1; ch < 256; ch++)
            if (first_set_has(r.get(), static_cast<unsigned char>(ch)))
                first += static_cast<char>(ch);
        EXPECT_EQ(first, c.first) << c.pattern;
    }
    // The hint skips the start of "xa", where the optional anchors would
    // otherwise be tried every way.
    EXPECT_EQ(regex_find((repeated("^?", 30) + "a").c_str(), "xa"), 1);
}

} // namespace
