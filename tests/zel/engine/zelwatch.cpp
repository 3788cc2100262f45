// The watch of the work path and the pace of the re-reads it causes.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform.h"
#include "zelopt.h"
#include "zelstate.h"
#include "zelwatch.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The pace: at most one re-read every 250 ms, and after one that took T at
// least 4 T of rest before the next.
TEST(RefreshPace, FourPerSecondAndFourTimesTheirLengthOfRest)
{
    RefreshPace pace;
    EXPECT_EQ(refresh_wait(pace, 0), 0) << "the first one at once";
    EXPECT_EQ(refresh_wait(pace, 123456), 0);

    struct Case {
        long long start, end, now, wait;
    };
    const Case cases[] = {
        {1000, 1000, 1000, 250}, // took nothing: the gap alone
        {1000, 1000, 1100, 150},
        {1000, 1010, 1010, 240}, // 10 ms + 40 ms of rest is within the gap
        {1000, 1000, 1250, 0},
        {1000, 1000, 9000, 0},
        {1000, 1100, 1100, 400}, // 100 ms: 400 ms of rest after its end
        {1000, 1100, 1300, 200},
        {1000, 1100, 1500, 0},
        {1000, 3000, 3000, 8000}, // a two-second read: eight seconds of rest
        {1000, 900, 1000, 250},   // a clock that went back counts as nothing
    };
    for (const Case &c : cases) {
        RefreshPace p;
        refresh_note(p, c.start, c.end);
        EXPECT_EQ(refresh_wait(p, c.now), c.wait) << c.start << ".." << c.end << " at " << c.now;
        EXPECT_EQ(p.count, 1);
    }
    refresh_note(pace, 0, 10);
    refresh_note(pace, 250, 260);
    EXPECT_EQ(pace.count, 2);
    EXPECT_EQ(refresh_wait(pace, 260), 240);
}

class Watch : public testing::Test {
protected:
    std::string dir; // ends with "/"
    void SetUp() override
    {
        ASSERT_EQ(plat_make_temp_dir("zel-watch-", dir), 0);
        dir += "/";
        fs::create_directory(dir + "work");
        work_path.assign((dir + "work/").c_str());
        auto_refresh = true;
    }
    void TearDown() override
    {
        watch_stop();
        auto_refresh = true;
        fs::remove_all(dir);
    }
};

// The work path gone in any way: removed, moved away, or another directory
// put in its place (a report the queue may have dropped).
TEST_F(Watch, TheWorkPathGoneInAnyWay)
{
    struct Case {
        const char *what;
        void (*change)(const std::string &dir);
    };
    const Case cases[] = {
        {"removed", [](const std::string &d) { fs::remove(d + "work"); }},
        {"moved away", [](const std::string &d) { fs::rename(d + "work", d + "elsewhere"); }},
        {"replaced",
         [](const std::string &d) {
             fs::rename(d + "work", d + "old");
             fs::create_directory(d + "work");
             write_file(d + "work/new", "");
         }},
    };
    for (const Case &c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir + "work");
        watch_list_read(true);
        ASSERT_GE(watch_descriptor(), 0) << c.what;
        watch_collect();
        EXPECT_FALSE(watch_gone()) << c.what;
        c.change(dir);
        watch_collect();
        EXPECT_TRUE(watch_gone()) << c.what;
        // A read of the same path starts over on the directory there now.
        fs::create_directories(dir + "work");
        watch_list_read(true);
        EXPECT_FALSE(watch_gone()) << c.what;
        EXPECT_GE(watch_descriptor(), 0) << c.what;
    }
}

// AutoRefresh turned on while a list read without it is shown: the watch
// starts, and the list is read once more since anything may have changed.
TEST_F(Watch, TurnedOnLaterReadsTheListOnceMore)
{
    auto_refresh = false;
    watch_list_read(true);
    EXPECT_EQ(watch_descriptor(), -1);
    auto_refresh = true;
    EXPECT_GE(watch_descriptor(), 0);
    EXPECT_TRUE(watch_changed());
    watch_list_read(true);
    EXPECT_FALSE(watch_changed());
    // And off again: nothing is watched from the next wait on.
    auto_refresh = false;
    EXPECT_EQ(watch_descriptor(), -1);
}

} // namespace
