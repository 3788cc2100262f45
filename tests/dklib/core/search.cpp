#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dkstring.h"
#include "dkuti.h"
#include "fixture.h"
#include "platform.h"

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

// The first match of pat from start, with ASCII letters folded when
// nocase, found the slow way.
int64_t naive_find(const std::string &data, const std::string &pat, bool nocase, size_t start)
{
    auto fold = [nocase](char c) { return nocase ? char(ascii_upper((unsigned char)c)) : c; };
    for (size_t i = start; i + pat.size() <= data.size(); i++) {
        size_t j = 0;
        while (j < pat.size() && fold(data[i + j]) == fold(pat[j]))
            j++;
        if (j == pat.size())
            return int64_t(i);
    }
    return -1;
}

// Every way in (a stream at a start, a descriptor of the file) agrees with
// the slow search, case kept and folded, for matches on and across the
// edges of the reads and for texts full of the pattern's rarest byte.
TEST_F(Search, StreamAndDescriptorAgreeWithNaiveSearchFoldedOrNot)
{
    const size_t edge = 262144;
    std::mt19937 rng(777);
    std::string data(3 * edge + 5000, 'a');
    for (char &c : data)
        c = "zZzy-Q\xe1\xc1"[rng() % 8];
    std::vector<std::pair<std::string, size_t>> cases;
    for (int round = 0; round < 40; round++) {
        std::string pat;
        for (size_t n = 1 + rng() % 7; n > 0; n--)
            pat += "zZzy-Q\xe1\xc1"[rng() % 8];
        cases.push_back({pat, rng() % data.size()});
    }
    // Unique markers put right across the read edges, in other case.
    for (size_t at : {edge - 3, 2 * edge - 1, 2 * edge + 1, 3 * edge - 12}) {
        data.replace(at, 12, "NeEdLe-MaRk!");
        cases.push_back({"needle-mark!", at > 100 ? at - 100 : 0});
        cases.push_back({"NeEdLe-MaRk!", 0});
    }
    std::string path = file(data);
    FILE *f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int64_t size = 0;
    PlatFd held;
    ASSERT_EQ(plat_open_regular(path.c_str(), false, held, size), 0);
    int fd = held.get();
    for (const auto &[pat, start] : cases) {
        for (int nocase : {0, 1}) {
            int64_t want = naive_find(data, pat, nocase, start);
            std::string text = "\\" + pat;
            EXPECT_EQ(search_open_file(text.c_str(), f, nocase, int64_t(start)), want) << pat << " " << nocase;
            EXPECT_EQ(search_descriptor(text.c_str(), fd, size, nocase, int64_t(start)), want)
                << pat << " " << nocase;
        }
    }
    fclose(f);
}

// Folding touches only ASCII letters, whatever the byte's place in an
// eight-byte word; the search reads no further than the size it is given.
TEST_F(Search, FoldingAndTheGivenSize)
{
    std::string all;
    for (int rep = 0; rep < 3; rep++)
        for (int b = 0; b < 256; b++)
            all += char(b);
    std::string path = file(all);
    int64_t size = 0;
    PlatFd held;
    ASSERT_EQ(plat_open_regular(path.c_str(), false, held, size), 0);
    int fd = held.get();
    for (int b = 0; b < 256; b++) {
        for (size_t start : {size_t(0), size_t(259), size_t(517)}) {
            std::string pat = "$" + std::string("0123456789abcdef").substr(size_t(b) / 16, 1) +
                              std::string("0123456789abcdef").substr(size_t(b) % 16, 1);
            int64_t want = naive_find(all, std::string(1, char(b)), true, start);
            EXPECT_EQ(search_descriptor(pat.c_str(), fd, size, 1, int64_t(start)), want) << b << " " << start;
        }
    }
    EXPECT_EQ(search_descriptor("$ff", fd, 255, 0, 0), -1);
    EXPECT_EQ(search_descriptor("$fe", fd, 255, 0, 0), 254);
    EXPECT_EQ(search_descriptor("~\x7f", fd, 100, 0, 0), -1);
    EXPECT_EQ(search_descriptor("~\x7f", fd, 200, 0, 0), 127);
    EXPECT_EQ(search_descriptor("", fd, size, 0, 0), -2);
    EXPECT_EQ(search_descriptor("$zz", fd, size, 0, 0), -2);
    // A file's own start -1 is its beginning.
    std::string small = file("abc", "small");
    EXPECT_EQ(search_file("abc", small.c_str(), 0, -1), 0);
    EXPECT_EQ(search_file("abc", small.c_str(), 0, -2), -1);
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
