// The file find engine: result lines, masks, the content kinds, the walk
// and its stop; zel.ffr across a restart and a configuration re-read.
#include <gtest/gtest.h>

#include "clusters.h"
#include "dkstring.h"
#include "dkuti.h"
#include "fixture.h"
#include "platform.h"
#include "program_state.h"
#include "regexp.h"
#include "zel.h"
#include "zelfind.h"
#include "zelhook.h"
#include "zelopt.h"
#include "zelhist.h"
#include "zelsel.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counts what the walk reports; cancel answers true at its n-th call.
struct FindHook : OpHook {
    int cancels = 0, cancel_at = -1;
    std::vector<std::string> dirs, hits;
    bool cancel() override { return ++cancels == cancel_at; }
    void step(Step what, const char *path, const char *, double) override
    {
        if (what == Step::find_dir)
            dirs.push_back(path);
        else if (what == Step::find_hit)
            hits.push_back(path);
    }
};

// Pins the local time zone to UTC so that time texts are fixed.
struct UtcZone {
    EnvGuard tz{"TZ"};
    UtcZone()
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcZone() { tzset(); }
};

class FindEngine : public testing::Test {
protected:
    ScratchDir scratch{"zel_find_"};
    std::string root = scratch.path() + "/";
    FindHook hook;

    void SetUp() override
    {
        reset_program_state();
        ASSERT_TRUE(scratch.made());
        find_start_path.assign(root.c_str());
        find_masks.split("*");
    }
    void TearDown() override { reset_program_state(); }
    void put(const std::string &rel, const std::string &data = "")
    {
        fs::create_directories(fs::path(root + rel).parent_path());
        write_file(root + rel, data);
    }
    // The paths of the hits, sorted (the walk lists in directory order).
    std::vector<std::string> run(const char *masks)
    {
        find_masks.split(masks);
        hook = FindHook{};
        find_files(hook);
        std::vector<std::string> paths;
        for (int i = 0; i < find_results.count(); i++)
            paths.push_back(find_result_path(find_results.get(i)));
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    using Paths = std::vector<std::string>;
};

FileStatus file_of(int64_t size, int64_t mtime, unsigned mode = MODE_REG | 0644)
{
    FileStatus st;
    st.size = size;
    st.mtime = mtime;
    st.mode = mode;
    return st;
}

} // namespace

// ------------------------------------------------------------ result lines

TEST(FindResultLine, SizeColumnAtItsBoundaries)
{
    UtcZone utc;
    const time_t now = 1780927380; // Jun 08 2026 14:03:00
    const struct {
        int64_t size;
        const char *line;
    } cases[] = {
        {0, "Jun 08 14:03    0b | /d/f"},
        {1023, "Jun 08 14:03 1023b | /d/f"},
        {1024, "Jun 08 14:03    1k | /d/f"},
        {1536, "Jun 08 14:03    2k | /d/f"},
        {1048575, "Jun 08 14:03 1024k | /d/f"},
        {1048576, "Jun 08 14:03    1m | /d/f"},
        {int64_t(123456) << 20, "Jun 08 14:03 123456m | /d/f"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(find_result_line("/d/f", file_of(c.size, now), now), c.line) << c.size;
    EXPECT_EQ(find_result_line("/d/sub", file_of(4096, now, MODE_DIR | 0755), now),
              "Jun 08 14:03 [DIR] | /d/sub");
}

TEST(FindResultLine, TimeColumnAtItsBoundaries)
{
    UtcZone utc;
    const time_t now = 1780927380; // Jun 08 2026 14:03:00
    const struct {
        time_t offset; // file time - now
        const char *when;
    } cases[] = {
        {-15552000, "Dec 10 14:03"},  // exactly 180 days ago: still the clock
        {-15552001, "Dec 10  2025"},  // one second older: the year
        {-181L * 86400, "Dec 09  2025"},
        {3540, "Jun 08 15:02"},       // 59 minutes ahead
        {3600, "Jun 08 15:03"},
        {3601, "Jun 08  2026"},
        {7200, "Jun 08  2026"},       // two hours ahead
        {-(7L * 86400 + 3 * 3600), "Jun 01 11:03"}, // the day with its zero
    };
    for (const auto &c : cases) {
        std::string line = find_result_line("/x", file_of(5, now + c.offset), now);
        EXPECT_EQ(line, std::string(c.when) + "    5b | /x") << c.offset;
    }
}

TEST(FindResultLine, PathIsWhatFollowsTheFirstSeparator)
{
    EXPECT_STREQ(find_result_path("Jun 08 14:03    1k | /a | b/c"), "/a | b/c");
    EXPECT_STREQ(find_result_path("no separator"), "no separator");
}

// ------------------------------------------------------------ masks

TEST_F(FindEngine, MaskSpellingsGiveTheSameRun)
{
    put("a.c");
    put("B.H");
    put("sub/c.c");
    put("sub/d.txt");
    const Paths expected{root + "B.H", root + "a.c", root + "sub/c.c"};
    for (const char *masks : {"*.c;*.h", "*.c *.h", "*.c,*.h", "*.c\t*.h", " ;*.c,, *.h; "})
        EXPECT_EQ(run(masks), expected) << masks;
}

TEST_F(FindEngine, AllSeparatorMaskLineFindsNothing)
{
    put("a.c");
    put(".hidden");
    EXPECT_EQ(run(" ,;\t ;"), Paths{});
    EXPECT_EQ(find_masks.count(), 0);
    EXPECT_EQ(hook.hits.size(), 0u);
}

TEST_F(FindEngine, HitsAreReportedAsTheyAreFoundAndDirectoriesAsEntered)
{
    put("sub/deeper/x.c");
    put("y.c");
    run("*.c");
    std::vector<std::string> hits = hook.hits, lines;
    for (int i = 0; i < find_results.count(); i++)
        lines.push_back(find_results.get(i));
    EXPECT_EQ(hits, lines); // each hit reported once, in the order kept
    std::sort(hook.dirs.begin(), hook.dirs.end());
    EXPECT_EQ(hook.dirs, (std::vector<std::string>{root + "sub", root + "sub/deeper"}));
}

// ------------------------------------------------------------ directories and contents

TEST_F(FindEngine, WithoutPatternDirectoriesAreHitsWithDirInTheSizeColumn)
{
    put("src/main.c", "int main;");
    put("src.c", "x");
    EXPECT_EQ(run("src*"), (Paths{root + "src", root + "src.c"}));
    for (int i = 0; i < find_results.count(); i++) {
        std::string line = find_results.get(i);
        bool dir = line.substr(line.size() - 4) == "/src";
        EXPECT_EQ(line.substr(13, 5) == "[DIR]", dir) << line;
    }
    find_pattern.assign("\\x");
    EXPECT_EQ(run("src*"), Paths{root + "src.c"}); // a directory never holds a pattern
}

TEST_F(FindEngine, EveryPatternKind)
{
    put("hello.txt", "say Hello World");
    put("bytes.bin", std::string("\x01\x02\xff", 3));
    put("other.txt", "nothing here");
    const struct {
        const char *pattern;
        bool nocase;
        Paths hits;
    } cases[] = {
        {"\\hello", true, {root + "hello.txt"}},   // F: text, case folded
        {"\\hello", false, {}},                     // S and B: case kept
        {"\\Hello", false, {root + "hello.txt"}},
        {"$01 02 FF", false, {root + "bytes.bin"}}, // E: hex bytes
        {"~W.rld", false, {root + "hello.txt"}},    // "/": regular expression
        {"~w.RLD", true, {root + "hello.txt"}},     // "\": the same, case folded
        {"~w.RLD", false, {}},
        {"\\~W", false, {}},                        // text that starts with "~"
    };
    for (const auto &c : cases) {
        find_pattern.assign(c.pattern);
        find_pattern_nocase = c.nocase;
        EXPECT_EQ(run("*"), c.hits) << c.pattern << " nocase " << c.nocase;
    }
}

TEST_F(FindEngine, SpecialFilesAreNeverOpenedForTheirContents)
{
    put("plain", "needle");
    ASSERT_EQ(mkfifo((root + "fifo").c_str(), 0644), 0); // no writer: opening would block
    fs::create_symlink(root + "plain", root + "link");
    fs::create_symlink(root, root + "dirlink");
    find_pattern.assign("\\needle");
    EXPECT_EQ(run("*"), (Paths{root + "link", root + "plain"}));
}

TEST_F(FindEngine, BadRegularExpressionIsReportedThroughTheHook)
{
    static std::string reported;
    RegexErrorHook old = regex_error_hook();
    regex_set_error_hook([](const char *t) { reported = t; });
    find_pattern.assign("~(unclosed");
    EXPECT_FALSE(find_pattern_usable());
    regex_set_error_hook(old);
    EXPECT_EQ(reported.rfind("REGEXP ERROR: ", 0), 0u) << reported;
    for (const char *good : {"~(closed)", "\\(", "$zz", ""}) {
        find_pattern.assign(good);
        EXPECT_TRUE(find_pattern_usable()) << good;
    }
}

// ------------------------------------------------------------ the walk

TEST_F(FindEngine, EscapeInTheMiddleKeepsTheHitsFoundBeforeIt)
{
    for (int i = 0; i < 10; i++)
        put(numbered("f", i));
    find_results.append("an old result");
    find_masks.split("*");
    hook.cancel_at = 5; // asked before each entry: four entries are done
    bool stopped = false;
    EXPECT_EQ(find_files(hook, &stopped), 4);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(find_results.count(), 4);
    EXPECT_EQ(hook.cancels, 5);
    for (int i = 0; i < find_results.count(); i++)
        EXPECT_EQ(std::string(find_results.get(i)).find(" | " + root + "f"), 18u) << find_results.get(i);

    hook = FindHook{};
    EXPECT_EQ(find_files(hook, &stopped), 10);
    EXPECT_FALSE(stopped);
}

TEST_F(FindEngine, StartPathThatIsNoDirectoryGivesNoResults)
{
    put("file.c");
    find_results.append("an old result");
    for (std::string start : {root + "file.c", root + "missing/", std::string()}) {
        find_start_path.assign(start.c_str());
        EXPECT_EQ(run("*"), Paths{}) << start;
    }
}

TEST_F(FindEngine, LinksAreHitsThemselvesAndLoopsEnd)
{
    put("sub/a.c");
    fs::create_symlink(root, root + "sub/loop");
    fs::create_symlink("missing", root + "dangling.c");
    EXPECT_EQ(run("*"), (Paths{root + "dangling.c", root + "sub", root + "sub/a.c", root + "sub/loop"}));
}

// A file at the bottom of a tree deeper than the system's path limit is
// found by its name and by its contents, and its line tells its size.
TEST_F(FindEngine, TreeDeeperThanThePathLimitIsSearchedToItsBottom)
{
    std::string leaf = make_deep_dirs(root, "d", 2100) + "/leaf";
    write_file(leaf, "a needle");
    EXPECT_EQ(run("leaf"), Paths{leaf});
    find_pattern.assign("\\needle");
    EXPECT_EQ(run("leaf"), Paths{leaf});
    ASSERT_EQ(find_results.count(), 1);
    EXPECT_NE(std::string(find_results.get(0)).find("   8b | "), std::string::npos) << find_results.get(0);
    std::system(("rm -rf '" + root + "d'").c_str());
}

TEST_F(FindEngine, StartPathWithoutSlashGetsOne)
{
    put("a.c");
    std::string start = root.substr(0, root.size() - 1);
    find_start_path.assign(start.c_str());
    EXPECT_EQ(run("*.c"), Paths{root + "a.c"});
}

// ------------------------------------------------------------ zel.ffr

class FindResultsFile : public FindEngine {
protected:
    void SetUp() override
    {
        FindEngine::SetUp();
        state_kept = true;
        opt_file = (root + "zel.opt").c_str();
        conf_file = (root + "zel.cfg").c_str();
        history_file = (root + "zel.hst").c_str();
        find_results_file = (root + "zel.ffr").c_str();
        save_block(opt_file.c_text(), &opt, sizeof opt);
    }
};

TEST_F(FindResultsFile, KeptAcrossARestartAndReadOnceAfterTheConfigurationIsReRead)
{
    put("one.c");
    put("two.c");
    run("*.c");
    std::vector<std::string> before;
    for (int i = 0; i < find_results.count(); i++)
        before.push_back(find_results.get(i));
    ASSERT_EQ(before.size(), 2u);

    save_options(); // at the program's end
    EXPECT_EQ(read_file(root + "zel.ffr"), before[0] + "\n" + before[1] + "\n");
    find_results.destroy_all();
    load_config(); // the next start
    std::vector<std::string> after;
    for (int i = 0; i < find_results.count(); i++)
        after.push_back(find_results.get(i));
    EXPECT_EQ(after, before);

    // The configuration re-read saves first and loads again: each result once.
    save_options();
    load_config();
    EXPECT_EQ(find_results.count(), 2);
}

// A name may hold a line feed; its result line would come back from the
// file as two results, the second one a path that was never found.
TEST_F(FindResultsFile, ResultWithALineFeedIsNotWritten)
{
    put("plain.c");
    put("two\nlines.c");
    run("*.c");
    ASSERT_EQ(find_results.count(), 2);
    save_options();
    find_results.destroy_all();
    load_config();
    ASSERT_EQ(find_results.count(), 1);
    EXPECT_STREQ(find_result_path(find_results.get(0)), (root + "plain.c").c_str());
}
