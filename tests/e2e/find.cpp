// File find in a real terminal: a run, the results browser, Enter to a hit,
// panelize, the menu's last results, and zel.ffr at the end.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test makes its files first and writes "ready" last, so the first listing is already
// complete and needs no reread.
std::string zel_command()
{
    return "while [ ! -e ../ready ]; do sleep 0.02; done; " ZEL_BINARY;
}

void make_file(const std::string &path, size_t size)
{
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary and closes at the end of the statement, so the full size is on
    // disk before the caller goes on.
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// Searches the whole home directory, so the tests need not know where the program keeps its state.
// The first match wins, and an empty string means that there is none.
std::string find_state_file(const std::string &home, const std::string &name)
{
    for (const auto &e : fs::recursive_directory_iterator(home))
        if (e.path().filename() == name)
            return e.path().string();
    return "";
}

} // namespace

TEST(FindE2e, RunBrowserEnterAndPanelize)
{
    REQUIRE_TMUX();
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    make_file(w + "/sub/hit.c", 10);
    make_file(w + "/top.c", 2048);
    make_file(w + "/other.txt", 1);
    std::ofstream(t.dir() + "/ready") << "";
    // The three entries are sub, top.c and other.txt; hit.c lies inside sub and is not counted.
    ASSERT_TRUE(t.wait_for("    1 of     3")) << t.capture();

    t.send_keys("n");
    ASSERT_TRUE(t.wait_for("Enter find mask(s):")) << t.capture();
    t.send_text("*.c");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Enter start path:")) << t.capture();
    // Enter alone accepts the proposed start path.
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("ZEL File find results")) << t.capture();
    // Waiting for the total of 2, not just for the title, makes sure that the capture below holds
    // both hits.
    ASSERT_TRUE(t.wait_for("     1 of     2")) << t.capture();
    std::string screen = t.capture();
    // Sizes are shortened and right-aligned: 10 bytes show as 10b, and 2048 / 1024 gives 2k.
    EXPECT_NE(screen.find("   10b | " + w + "/sub/hit.c"), std::string::npos) << screen;
    EXPECT_NE(screen.find("    2k | " + w + "/top.c"), std::string::npos) << screen;
    EXPECT_NE(screen.find("ENTER Chdir to target"), std::string::npos) << screen;

    // Enter on the hit in sub: the work path follows it.
    std::istringstream rows(screen);
    std::string line;
    int hit_row = 0;
    // Rows count from 1 and the hits start on row 2. The order in which a directory is read is not
    // fixed, so hit.c may be on row 2 or 3; hit_row stays 0 if it is not found.
    for (int y = 1; std::getline(rows, line); y++)
        if (line.find("/sub/hit.c") != std::string::npos)
            hit_row = y;
    ASSERT_TRUE(hit_row == 2 || hit_row == 3) << screen;
    // The cursor starts on the first hit, so one step down is needed only when hit.c is the
    // second.
    if (hit_row == 3)
        t.send_keys("Down");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Path: " + w + "/sub/")) << t.capture();
    EXPECT_EQ(t.capture().find("ZEL File find results"), std::string::npos);

    // Alt+N, L: the last results again; P lists exactly the hits.
    t.send_keys("Escape n");
    ASSERT_TRUE(t.wait_for("L Last find results")) << t.capture();
    t.send_keys("l");
    ASSERT_TRUE(t.wait_for("ZEL File find results")) << t.capture();
    t.send_keys("p");
    ASSERT_TRUE(t.wait_for("    1 of     2")) << t.capture();
    t.send_keys("0"); // names only: the whole paths fit
    ASSERT_TRUE(t.wait_for(w + "/top.c")) << t.capture();
    screen = t.capture();
    EXPECT_NE(screen.find(w + "/sub/hit.c"), std::string::npos) << screen;
    EXPECT_NE(screen.find(w + "/top.c"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("other.txt"), std::string::npos) << screen;

    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
    // The file is looked up after the program has ended, when the results are expected to be
    // saved.
    std::string ffr = find_state_file(t.home(), "zel.ffr");
    ASSERT_FALSE(ffr.empty());
    std::string saved = Tmux::read_file(ffr);
    // The newline in the pattern checks that the path ends the line and is saved uncut.
    EXPECT_NE(saved.find("   10b | " + w + "/sub/hit.c\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("    2k | " + w + "/top.c\n"), std::string::npos) << saved;
}

TEST(FindE2e, ContentSearchAndEscapeInTheBrowser)
{
    REQUIRE_TMUX();
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    std::ofstream(w + "/a.txt") << "some Needle here\n";
    std::ofstream(w + "/b.txt") << "nothing\n";
    std::ofstream(t.dir() + "/ready") << "";
    ASSERT_TRUE(t.wait_for("    1 of     2")) << t.capture();

    t.send_keys("Escape n");
    ASSERT_TRUE(t.wait_for("F Find string (no case)")) << t.capture();
    t.send_keys("f");
    ASSERT_TRUE(t.wait_for("Enter search pattern:")) << t.capture();
    // The pattern is in lower case and the file holds "Needle", so a hit needs the search to
    // ignore case. b.txt holds no match and keeps the total at 1.
    t.send_text("needle");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Enter find mask(s):")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Enter start path:")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("     1 of     1")) << t.capture();
    EXPECT_NE(t.capture().find(w + "/a.txt"), std::string::npos);
    // Escape closes the browser without following the hit, so the path is still the work
    // directory.
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("Path: " + w + "/")) << t.capture();
    EXPECT_EQ(t.capture().find("ZEL File find results"), std::string::npos);
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// A tree deeper than the system's path limit: Ctrl+Z counts the file at its
// bottom, and file find lists it, its path shown by its last components.
TEST(FindE2e, TreeDeeperThanThePathLimit)
{
    REQUIRE_TMUX();
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    // The destructor also runs when a failed assertion returns early. As deep is declared after t,
    // the tree is removed before t is destroyed.
    struct Removed {
        std::string dir;
        ~Removed() { std::system(("rm -rf '" + dir + "'").c_str()); }
    } deep{t.work() + "/d"};
    // Each level adds "/d", two characters, so 2100 levels add 4200, more than the 4096 that Linux
    // allows for a path.
    write_file(make_deep_dirs(t.work(), "d", 2100) + "/leaf", "12345");
    std::ofstream(t.dir() + "/ready") << "";
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();

    t.send_keys("C-z");
    // The 5 is the size of "12345" in leaf, the only file in the tree. Walking 2100 levels may
    // take a while, hence the long timeout.
    ASSERT_TRUE(t.wait_for("              5 []>> d", 30000)) << t.capture();

    t.send_keys("n");
    ASSERT_TRUE(t.wait_for("Enter find mask(s):")) << t.capture();
    t.send_text("leaf");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Enter start path:")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("ZEL File find results", 30000)) << t.capture();
    EXPECT_TRUE(t.wait_for("/d/d/d/d/d/d/leaf")) << t.capture();
    // The row is too long to be compared whole, so its end is checked above and its size and
    // beginning here.
    EXPECT_NE(t.capture().find("    5b | /tmp/"), std::string::npos) << t.capture();
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("Path: ")) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}
