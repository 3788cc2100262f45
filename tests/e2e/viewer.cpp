// The viewer in the real program: a file seen through a configured filter,
// a hex edit of one byte, a huge sparse file, the external viewer.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The program starts once the fixture has written the file "ready" beside
// the work directory.
std::string zel_command()
{
    // The loop runs in the work directory, so ../ready lies outside the listed files. Files and
    // settings a test makes before start() are in place when the program first reads them.
    return "while [ ! -e ../ready ]; do sleep 0.02; done; " ZEL_BINARY;
}

class ViewerE2E : public testing::Test {
protected:
    void SetUp() override { REQUIRE_TMUX(); }

    // A failed ASSERT here returns from sh() alone; the calling test records the failure but runs
    // on.
    static void sh(const std::string &cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }

    // Call it before start(), so that the file exists when the program launches.
    static void config(Tmux &t, const std::string &text)
    {
        fs::create_directories(t.home() + "/_zel");
        write_file(t.home() + "/_zel/zel.cfg", text);
    }

    static void start(Tmux &t) { write_file(t.dir() + "/ready", ""); }

    // Rows count from 1: the loop reads y lines and the last one read is the result. Trailing
    // blanks stay, so callers test for a prefix with rfind(text, 0) == 0.
    static std::string row(Tmux &t, int y)
    {
        std::istringstream in(t.capture());
        std::string line;
        for (int i = 0; i < y && std::getline(in, line); i++) {
        }
        return line;
    }

    static int temp_files(const std::string &dir)
    {
        int n = 0;
        // Each name that begins with "zel" adds 1, since the comparison's bool counts as an int. A
        // missing directory throws.
        for (auto &e : fs::directory_iterator(dir))
            n += e.path().filename().string().rfind("zel", 0) == 0;
        return n;
    }
};

TEST_F(ViewerE2E, WheelScrollsThreeLines)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string text;
    for (int i = 0; i < 100; i++)
        text += "line " + std::to_string(1000 + i) + "\n";
    write_file(t.work() + "/long.txt", text);
    start(t);
    ASSERT_TRUE(t.wait_for("long.txt")) << t.capture();
    t.send_keys("b");
    ASSERT_TRUE(t.wait_for("PekViewer v3.00")) << t.capture();
    t.send_text("\x1b[<65;10;10M\x1b[<65;10;10M");
    ASSERT_TRUE(t.wait_for("Line:       7 of")) << t.capture();
    EXPECT_EQ(row(t, 1).rfind("line 1006", 0), 0u) << t.capture();
    t.send_text("\x1b[<64;10;10M");
    ASSERT_TRUE(t.wait_for("Line:       4 of")) << t.capture();
    EXPECT_EQ(row(t, 1).rfind("line 1003", 0), 0u) << t.capture();
    // The first q closes the viewer, the second leaves the program.
    t.send_keys("q q");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST_F(ViewerE2E, FilterOutputIsViewedAndItsFileRemoved)
{
    // The filter's output goes to a temporary directory of this test.
    ScratchDir scratch("zel-viewer-tmp-");
    ASSERT_TRUE(scratch.made());
    std::string tmp = scratch.path();
    TmuxOptions o;
    // With a directory of its own, temp_files() counts this program's files and no others.
    o.env.push_back("TMPDIR=" + tmp);
    Tmux t(zel_command(), o);
    ASSERT_TRUE(t.ok()) << t.error();
    config(t, "pek=*.gz,zcat -- %f\n");
    write_file(t.work() + "/notes.txt", "compressed words inside\nsecond line\n");
    // gzip replaces notes.txt by notes.txt.gz, so the list has the single entry that "1 of 1"
    // waits for below.
    sh("gzip -n '" + t.work() + "/notes.txt'");
    start(t);
    ASSERT_TRUE(t.wait_for("notes.txt.gz")) << t.capture();

    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("PekViewer v3.00")) << t.capture();
    EXPECT_EQ(row(t, 1).rfind("compressed words inside", 0), 0u) << t.capture();
    EXPECT_EQ(row(t, 2).rfind("second line", 0), 0u) << t.capture();
    EXPECT_EQ(temp_files(tmp), 1);
    t.send_keys("q");
    // The file is counted again only once the list is back, because it exists as long as the view
    // is open.
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
    EXPECT_EQ(temp_files(tmp), 0);

    // Alt+B shows the file itself: gzip's magic bytes in the hex page.
    t.send_keys("Escape b");
    ASSERT_TRUE(t.wait_for("PekViewer v3.00")) << t.capture();
    t.send_keys("Tab");
    ASSERT_TRUE(t.wait_for("00000000 : 1F 8B")) << t.capture();
    t.send_keys("Tab q q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

TEST_F(ViewerE2E, HexEditOfOneByte)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string data;
    for (int i = 0; i < 300; i++)
        data += char('a' + i % 26);
    write_file(t.work() + "/data.bin", data);
    std::string want = data;
    // Offset 17 is 0x11, the second byte of the hex row 00000010. Its neighbour at 16 is 'q' (71),
    // and 'Z' is 5A, hence the "71 5A" awaited below.
    want[17] = 'Z';
    write_file(t.dir() + "/want.bin", want);
    start(t);
    ASSERT_TRUE(t.wait_for("data.bin")) << t.capture();

    t.send_keys("b");
    ASSERT_TRUE(t.wait_for("PekViewer v3.00")) << t.capture();
    t.send_keys("Tab");
    ASSERT_TRUE(t.wait_for("Pos.:       0 of     300")) << t.capture();
    t.send_keys("i");
    ASSERT_TRUE(t.wait_for("WARNING: HEX EDITING MODE!")) << t.capture();
    // Down moves one row of 16 bytes, the two Rights pass the two digits of byte 16, and "5 a"
    // then overwrites both digits of byte 17.
    t.send_keys("Down Right Right 5 a");
    ASSERT_TRUE(t.wait_for("00000010 : 71 5A ")) << t.capture();
    t.send_keys("Enter");
    // The normal status line is awaited before cmp, which could otherwise run ahead of the write.
    ASSERT_TRUE(t.wait_for("| PekViewer v3.00 |   0% | Pos.:")) << t.capture();
    sh("cmp '" + t.work() + "/data.bin' '" + t.dir() + "/want.bin'");

    // Escape after an edit writes nothing.
    t.send_keys("i 0 0 Escape");
    ASSERT_TRUE(t.wait_for("| PekViewer v3.00 |   0% | Pos.:")) << t.capture();
    sh("cmp '" + t.work() + "/data.bin' '" + t.dir() + "/want.bin'");
    t.send_keys("Tab q q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

TEST_F(ViewerE2E, HexEditOfAFileReplacedMeanwhileIsNotWritten)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    write_file(t.work() + "/data.bin", "the bytes that were read");
    start(t);
    ASSERT_TRUE(t.wait_for("data.bin")) << t.capture();

    t.send_keys("b");
    ASSERT_TRUE(t.wait_for("PekViewer v3.00")) << t.capture();
    t.send_keys("Tab");
    ASSERT_TRUE(t.wait_for("00000000 : 74 68")) << t.capture();
    t.send_keys("i");
    ASSERT_TRUE(t.wait_for("WARNING: HEX EDITING MODE!")) << t.capture();
    // This turns 't' (74) into 'A' (41) on the screen only; Enter is what would write it.
    t.send_keys("4 1");
    ASSERT_TRUE(t.wait_for("00000000 : 41 68")) << t.capture();
    // Another program writes a new file and renames it over the name.
    const std::string replaced = "a new file under the old name";
    write_file(t.work() + "/data.new", replaced);
    // The rename puts a different inode under the name instead of altering the file that was read.
    fs::rename(t.work() + "/data.new", t.work() + "/data.bin");

    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("File changed on disk, not written")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/data.bin"), replaced);
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("| PekViewer v3.00 |")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/data.bin"), replaced);
    t.send_keys("Tab q q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

TEST_F(ViewerE2E, HugeSparseFileOpensAtOnce)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    // The file has a length but no data written, and reads as zeros. 2G is 2147483648 bytes, one
    // more than a signed 32-bit integer can hold.
    sh("truncate -s 2G '" + t.work() + "/huge.img'");
    start(t);
    ASSERT_TRUE(t.wait_for("huge.img")) << t.capture();
    t.send_keys("b");
    // The limit of 2000 ms is part of the test: opening, and the jump to the end below, must not
    // wait for a read of the whole file.
    ASSERT_TRUE(t.wait_for("|   0% | Line:       1 of       1?|   1+ |", 2000)) << t.capture();
    t.send_keys("Tab C-e");
    // The last page starts 192 bytes before the end, 12 rows of 16, so row 12 holds the final row,
    // 7FFFFFF0.
    ASSERT_TRUE(t.wait_for("|  99% | Pos.:2147483456 of2147483648 |", 2000)) << t.capture();
    EXPECT_EQ(row(t, 12).rfind("7FFFFFF0 : 00 00", 0), 0u) << t.capture();
    t.send_keys("Tab q q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

TEST_F(ViewerE2E, ExternalViewerWithTheInternalOneOff)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    // cp stands in for a viewer: it leaves a copy the test can read, beside the work directory and
    // so outside the list.
    config(t, "viewer=cp -- %f ../seen\n");
    // The quote, the blanks and the $( ) would each break or change an unquoted command line; the
    // copy appears only if the name arrives as one word.
    write_file(t.work() + "/it's a $(file).txt", "external payload\n");
    start(t);
    ASSERT_TRUE(t.wait_for("a $(file).txt")) << t.capture();
    t.send_keys("o");
    ASSERT_TRUE(t.wait_for("Options/Toggles")) << t.capture();
    t.send_keys("i");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
    t.send_keys("b");
    // The command leaves no text on the screen to wait for, so its result is polled, for about 5
    // seconds at most.
    for (int i = 0; i < 100 && Tmux::read_file(t.dir() + "/seen").empty(); i++)
        Tmux::sleep_ms(50);
    EXPECT_EQ(Tmux::read_file(t.dir() + "/seen"), "external payload\n");
    EXPECT_EQ(t.capture().find("PekViewer"), std::string::npos);
    // The list must be back before q is sent, so that the key reaches the program itself.
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

// Enter on a link whose target is gone: the load error and its reason.
TEST_F(ViewerE2E, DanglingLinkGivesTheReason)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    // The target is relative to the link's own directory, where no "gone" exists.
    sh("ln -s gone '" + t.work() + "/dangling'");
    start(t);
    ASSERT_TRUE(t.wait_for("dangling")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Error loading file...")) << t.capture();
    EXPECT_TRUE(t.wait_for("dangling: No such file or directory")) << t.capture();
    // No viewer was opened, so a single q leaves the program.
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

} // namespace
