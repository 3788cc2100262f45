#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "dkuti.h"
#include "fixture.h"

namespace {

class Search : public testing::Test {
protected:
    ScratchDir scratch{"zel-search-"};
    std::string dir = scratch.path() + "/";
    void SetUp() override { ASSERT_TRUE(scratch.made()); }
    std::string file(const std::string &data, const std::string &name = "f")
    {
        std::ofstream(dir + name, std::ios::binary) << data;
        return dir + name;
    }
    int64_t find(const std::string &pattern, const std::string &data, int nocase = 0, int64_t start = 0)
    {
        return search_file(pattern.c_str(), file(data).c_str(), nocase, start);
    }
};

TEST_F(Search, PlainAndHexPatterns)
{
    struct Case {
        const char *pattern;
        std::string data;
        int nocase;
        int64_t start, want;
    } cases[] = {
        {"abc", "xxabcabc", 0, 0, 2},
        {"abc", "xxabcabc", 0, 3, 5},
        {"abc", "xxabcabc", 0, 6, -1},
        {"ABC", "xxaBc", 1, 0, 2},
        {"abc", "xxaBc", 1, 0, 2},
        {"abc", "xxaBc", 0, 0, -1},
        {"aBc", "xxabcABC", 0, 0, -1},
        {"a\r\nb", "xxa\r\nb", 0, 0, 2},         // a match may span a line end
        {"aab", "aaaab", 0, 0, 2},               // the table's fall-backs
        {"abab", "abaabababab", 0, 0, 3},
        {"abcabd", "abcabcabd", 0, 0, 3},
        {"$41 42 4344", "..ABCD", 0, 0, 2},
        {"$41\t42", "..AB", 0, 0, 2},
        {"$414", "xA", 0, 0, 1},                 // the lone last digit is ignored
        {"$61", "xyzA", 1, 0, 3},                // hex bytes fold as well
        {"$00ff", std::string("ab\0\xff", 4), 0, 0, 2},
        {"\\~x", "a~x", 0, 0, 1},
        {"\\$41", "A$41", 0, 0, 1},
        {"\\\\", "a\\", 0, 0, 1},
        {"x", "", 0, 0, -1},
        {"@", "abc", 1, 0, -1},                  // '@' is not the upper case of '`'
        {"[", "{", 1, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(find(c.pattern, c.data, c.nocase, c.start), c.want) << c.pattern << " in " << c.data;
}

TEST_F(Search, UnusablePatterns)
{
    for (const char *p : {"", "$", "$ ", "$4 1", "$zz", "$4G", "$G4", "$ 4\t1", "\\"})
        EXPECT_EQ(find(p, "4 1 zz 4G"), -2) << "'" << p << "'";
    FILE *f = fopen(file("abc").c_str(), "rb");
    unsigned char big[MAX_PATTERN + 1] = {};
    EXPECT_EQ(search_bytes(big, MAX_PATTERN + 1, f, 0, 0), -2);
    EXPECT_EQ(search_bytes(big, 0, f, 0, 0), -2);
    fclose(f);
    std::string longest(MAX_PATTERN, 'a');
    EXPECT_EXIT(find(longest, "a"), testing::ExitedWithCode(1),
                "Assertion failed at dkuti line [0-9]+: pattern_size < MAX_PATTERN");
    EXPECT_EQ(find(longest.substr(1), longest), 0);
}

TEST_F(Search, AgreesWithNaiveSearchAcrossBuffers)
{
    // Small alphabets make many partial matches; the files are larger than
    // the read buffer so that matches straddle its edges.
    std::mt19937 rng(12345);
    std::string data(600000, 'a');
    for (char &c : data)
        c = "abAB"[rng() % 4];
    std::string path = file(data);
    for (int round = 0; round < 60; round++) {
        std::string pat;
        for (size_t n = 1 + rng() % 9; n > 0; n--)
            pat += "abAB"[rng() % 4];
        int64_t start = rng() % data.size();
        size_t want = data.find(pat, size_t(start));
        EXPECT_EQ(search_file(pat.c_str(), path.c_str(), 0, start), want == std::string::npos ? -1 : int64_t(want))
            << pat << " from " << start;
    }
    // A unique marker right across the first buffer edge.
    std::string edge(262144 - 3, 'x');
    edge += "needle";
    edge += std::string(1000, 'x');
    EXPECT_EQ(find("needle", edge), 262141);
    EXPECT_EQ(find("NEEDLE", edge, 1), 262141);
    EXPECT_EQ(find("eedl", edge, 1, 262142), 262142);
    EXPECT_EQ(find("eedl", edge, 1, 262143), -1);
}

TEST_F(Search, PositionRestoredAndCurrentStart)
{
    FILE *f = fopen(file("0123456789abc\nabc\n").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    fseek(f, 4, SEEK_SET);
    EXPECT_EQ(search_open_file("abc", f, 0, -1), 10);
    EXPECT_EQ(ftell(f), 4);
    EXPECT_EQ(search_open_file("abc", f, 0, 11), 14);
    EXPECT_EQ(ftell(f), 4);
    EXPECT_EQ(search_open_file("zzz", f, 0, 0), -1);
    EXPECT_EQ(ftell(f), 4);
    EXPECT_EQ(fgetc(f), '4');
    EXPECT_EQ(search_open_file("$", f, 0, 0), -2);
    EXPECT_EQ(ftell(f), 5);
    EXPECT_EQ(search_open_file("~b.", f, 0, -1), 11);
    EXPECT_EQ(ftell(f), 5);
    EXPECT_EQ(search_open_file("~zzz", f, 0, 0), -1);
    EXPECT_EQ(ftell(f), 5);
    fclose(f);
}

TEST_F(Search, UnopenableFile)
{
    EXPECT_EQ(search_file("abc", (dir + "missing").c_str(), 0, 0), -1);
    EXPECT_EQ(search_file("~abc", (dir + "missing").c_str(), 0, 0), -1);
    EXPECT_EQ(search_file("abc", dir.c_str(), 0, 0), -1);   // a directory reads nothing
}

TEST_F(Search, RegularExpressions)
{
    const std::string text = "xabc\nabc\nfoo bar\nlast line";
    struct Case {
        const char *pattern;
        int nocase;
        int64_t start, want;
        int lines;
    } cases[] = {
        {"~^abc", 0, 0, 5, 1},           // only at a line start: the line's offset
        {"~abc", 0, 0, 1, 0},
        {"~bar", 0, 0, 13, 2},           // the match's offset inside its line
        {"~BAR", 1, 0, 13, 2},
        {"~B.R", 0, 0, -1, 4},
        {"~o+ b", 0, 0, 10, 2},
        {"~abc$", 0, 0, 1, 0},           // "$" anchors at the line end
        {"~^abc$", 0, 0, 5, 1},
        {"~line$", 0, 0, 22, 3},
        {"~^abc", 0, 6, -1, 3},          // from the middle of a line
        {"~abc", 0, 5, 5, 0},
        {"~abc", 0, 6, -1, 3},
        {"~a\nb", 0, 0, -1, 4},          // never across a line end
    };
    std::string path = file(text);
    for (const Case &c : cases) {
        search_lines_before = -7;
        EXPECT_EQ(search_file(c.pattern, path.c_str(), c.nocase, c.start), c.want) << c.pattern;
        EXPECT_EQ(search_lines_before, c.lines) << c.pattern;
    }
    // The byte search does find the same bytes across the line end.
    EXPECT_EQ(search_file("c\nab", path.c_str(), 0, 0), 3);
}

TEST_F(Search, RegexLongLinesAndBadExpressions)
{
    // A line of 10000 bytes is read in pieces of 4095, each counted.
    std::string text = std::string(10000, 'x') + "Q\nQ\n";
    std::string path = file(text);
    EXPECT_EQ(search_file("~Q", path.c_str(), 0, 0), 10000);
    EXPECT_EQ(search_lines_before, 2);
    EXPECT_EQ(search_file("~^Q", path.c_str(), 0, 0), 10002);
    EXPECT_EQ(search_lines_before, 3);
    // A piece boundary starts a new "line" for "^" as well.
    EXPECT_EQ(search_file("~^x", path.c_str(), 0, 1), 1);
    // The third piece starts at 8190, so "xQ" at 9999 is not at its start.
    EXPECT_EQ(search_file("~^xQ", path.c_str(), 0, 0), -1);
    EXPECT_EQ(search_file("~xQ", path.c_str(), 0, 0), 9999);

    testing::internal::CaptureStdout();
    EXPECT_EQ(search_file("~a**", path.c_str(), 0, 0), -2);
    EXPECT_EQ(search_file("~(a", path.c_str(), 0, 0), -2);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("REGEXP ERROR: "), std::string::npos);

    FILE *f = fopen(path.c_str(), "rb");
    std::string huge(4096, 'x');
    EXPECT_EQ(search_regex(huge.c_str(), f, 0, 0), -2);
    EXPECT_EQ(search_regex(huge.substr(1).c_str(), f, 0, 0), 0);   // a whole first piece
    EXPECT_EXIT(search_regex("x", f, 0, -2), testing::ExitedWithCode(1),
                "Assertion failed at dkuti line [0-9]+: spos >= -1");
    fclose(f);
}

} // namespace
