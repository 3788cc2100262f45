// The file clipboard in real terminals: two ZELs of one user share it, a
// copy and a cut pasted from one into the other, the P list and its Enter,
// and a path that vanished before the paste.
#include "tmux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Starts once the test has made its files (it creates dir()/ready).
std::string zel_when_ready(const std::string &env = "")
{
    // The path is relative because the shell starts in work(), which sits directly below dir().
    // The env text lands right in front of the binary, so it must end in a space: "HOME='/h' "
    // sets HOME for that one command and not for the waiting loop.
    return "while [ ! -e ../ready ]; do sleep 0.02; done; " + env + ZEL_BINARY;
}

// Makes the parent directories first, since an ofstream creates a file but no directory. The
// stream is a temporary, so the text is flushed and closed before the call returns and a later
// ready() cannot overtake it.
void make_file(const std::string &path, const std::string &text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Call it after the last make_file() a test needs at start-up: ZEL is held back until then, so its
// first directory listing already has the files. Each Tmux has a dir() of its own and needs its
// own call.
void ready(Tmux &t)
{
    std::ofstream(t.dir() + "/ready") << "";
}

// A second ZEL of the same user (the same HOME, so the same state
// directory) in a window of its own, started in a directory of its own.
struct TwoZels {
    // Must stay declared before two: members are initialized in this order, and the command for
    // two reads one.home().
    Tmux one{zel_when_ready()};
    Tmux two{zel_when_ready("HOME='" + one.home() + "' ")};
    // Both programs use this one file, because both run with the home of one. The tests read it to
    // check what was stored, apart from what the screen says.
    std::string clp() const { return one.home() + "/_zel/zel.clp"; }
};

TEST(E2eClipboard, CtrlCInOneZelAndCtrlVInAnotherCopies)
{
    REQUIRE_TMUX();
    TwoZels z;
    ASSERT_TRUE(z.one.ok()) << z.one.error();
    ASSERT_TRUE(z.two.ok()) << z.two.error();
    make_file(z.one.work() + "/note.txt", "hello");
    ready(z.one);
    ready(z.two);
    // Keys may only be sent once the listing is drawn. The directory of two is empty, so there the
    // path line is the thing to wait for.
    ASSERT_TRUE(z.one.wait_for("note.txt")) << z.one.capture();
    ASSERT_TRUE(z.two.wait_for("Path:")) << z.two.capture();

    z.one.send_keys("C-c");
    ASSERT_TRUE(z.one.wait_for("Clipboard: 1 entries to copy")) << z.one.capture();
    // The format of the file: the operation on the first line, then one full path per line, each
    // ended by a newline.
    EXPECT_EQ(Tmux::read_file(z.clp()), "copy\n" + z.one.work() + "/note.txt\n");

    z.two.send_keys("C-v");
    // The 5 bytes are the length of "hello". Waiting for this summary also makes the file checks
    // below safe from reading a half-made copy.
    ASSERT_TRUE(z.two.wait_for("FILE OPERATION: COPY DONE: 5 bytes copied.")) << z.two.capture();
    EXPECT_TRUE(z.two.wait_for("note.txt")) << "the list shows it: " << z.two.capture();
    EXPECT_EQ(Tmux::read_file(z.two.work() + "/note.txt"), "hello");
    EXPECT_EQ(Tmux::read_file(z.one.work() + "/note.txt"), "hello");
    // A pasted copy stays on the clipboard and can be pasted again; a pasted cut does not, as the
    // next test shows.
    EXPECT_EQ(Tmux::read_file(z.clp()), "copy\n" + z.one.work() + "/note.txt\n");

    z.one.send_keys("q");
    z.two.send_keys("q");
    EXPECT_EQ(z.one.wait_exit(), 0);
    EXPECT_EQ(z.two.wait_exit(), 0);
    // The clipboard outlasts both runs.
    EXPECT_EQ(Tmux::read_file(z.clp()), "copy\n" + z.one.work() + "/note.txt\n");
}

TEST(E2eClipboard, CtrlXThenCtrlVMovesAndEmpties)
{
    REQUIRE_TMUX();
    TwoZels z;
    ASSERT_TRUE(z.one.ok()) << z.one.error();
    ASSERT_TRUE(z.two.ok()) << z.two.error();
    make_file(z.one.work() + "/a.txt", "aa");
    make_file(z.one.work() + "/b.txt", "bbb");
    make_file(z.one.work() + "/c.txt", "c");
    ready(z.one);
    ready(z.two);
    ASSERT_TRUE(z.one.wait_for("    1 of     3")) << z.one.capture();
    ASSERT_TRUE(z.two.wait_for("Path:")) << z.two.capture();

    // The first two, selected.
    z.one.send_keys("Space Space C-x");
    // Space selects the entry and steps to the next, so two of them take a.txt and b.txt. The
    // third file, c.txt, is there to show that an unselected one stays behind.
    ASSERT_TRUE(z.one.wait_for("Clipboard: 2 entries to move")) << z.one.capture();

    z.two.send_keys("C-v");
    ASSERT_TRUE(z.two.wait_for("FILE OPERATION: MOVE DONE")) << z.two.capture();
    EXPECT_EQ(Tmux::read_file(z.two.work() + "/a.txt"), "aa");
    EXPECT_EQ(Tmux::read_file(z.two.work() + "/b.txt"), "bbb");
    EXPECT_FALSE(fs::exists(z.one.work() + "/a.txt"));
    EXPECT_FALSE(fs::exists(z.one.work() + "/b.txt"));
    EXPECT_TRUE(fs::exists(z.one.work() + "/c.txt"));
    // The paste takes out the moved paths but keeps the operation line, so an empty clipboard is a
    // file with just that line.
    EXPECT_EQ(Tmux::read_file(z.clp()), "move\n");

    // The first ZEL reads the clipboard again: nothing left to paste.
    z.one.send_keys("C-v");
    EXPECT_TRUE(z.one.wait_for("Clipboard is empty")) << z.one.capture();
}

TEST(E2eClipboard, ThePListAndEnterOnAPath)
{
    REQUIRE_TMUX();
    Tmux t(zel_when_ready());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    make_file(w + "/deep/er/one.txt", "1");
    make_file(w + "/deep/er/two.txt", "2");
    // With a file on either side of two.txt, a cursor left on the first or last entry would fail
    // the Ctrl+C check further down.
    make_file(w + "/deep/er/zzz.txt", "3");
    std::string clp = t.home() + "/_zel/zel.clp";
    // Written by hand, so the list is tested without a copy or cut before it. The file comes first
    // because Enter is later pressed on the first row.
    make_file(clp, "move\n" + w + "/deep/er/two.txt\n" + w + "/deep\n");
    ready(t);
    ASSERT_TRUE(t.wait_for("deep")) << t.capture();

    t.send_keys("p");
    ASSERT_TRUE(t.wait_for("File Clipboard")) << t.capture();
    std::string menu = t.capture();
    for (const char *row : {"P Clipboard files list", "C Copy files to clipboard",
                            "X Cut  files to clipboard", "V Paste files from clipbrd",
                            "E Clear/flush clipboard"})
        EXPECT_NE(menu.find(row), std::string::npos) << row << "\n" << menu;
    // The first p opened the menu; this one picks its P row, the list of paths.
    t.send_keys("p");
    ASSERT_TRUE(t.wait_for("Clipboard: 2 entries to move")) << t.capture();
    EXPECT_TRUE(t.wait_for(w + "/deep/er/two.txt")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Path: " + w + "/deep/er/")) << t.capture();
    // Going to a path only reads the clipboard: the operation and both paths are still there.
    EXPECT_EQ(Tmux::read_file(clp), "move\n" + w + "/deep/er/two.txt\n" + w + "/deep\n");

    // The cursor is on it: Ctrl+C takes that one.
    t.send_keys("C-c");
    // Nothing is selected, so the entry under the cursor is taken. The new copy replaces the old
    // contents whole, the move line as well as both paths.
    ASSERT_TRUE(t.wait_for("Clipboard: 1 entries to copy")) << t.capture();
    EXPECT_EQ(Tmux::read_file(clp), "copy\n" + w + "/deep/er/two.txt\n");

    t.send_keys("p e");
    ASSERT_TRUE(t.wait_for("Clipboard cleared")) << t.capture();
    // Clearing drops the paths and keeps the last operation, here copy.
    EXPECT_EQ(Tmux::read_file(clp), "copy\n");
}

TEST(E2eClipboard, APathThatVanishedIsSkippedAtPaste)
{
    REQUIRE_TMUX();
    TwoZels z;
    ASSERT_TRUE(z.one.ok()) << z.one.error();
    ASSERT_TRUE(z.two.ok()) << z.two.error();
    make_file(z.one.work() + "/keep.txt", "keep");
    make_file(z.one.work() + "/lost.txt", "lost");
    ready(z.one);
    ready(z.two);
    ASSERT_TRUE(z.one.wait_for("    1 of     2")) << z.one.capture();
    ASSERT_TRUE(z.two.wait_for("Path:")) << z.two.capture();
    z.one.send_keys("Space Space C-c");
    // Both paths must be on the clipboard before lost.txt is removed; otherwise the copy itself
    // could miss it and the paste would have nothing to skip.
    ASSERT_TRUE(z.one.wait_for("Clipboard: 2 entries to copy")) << z.one.capture();

    fs::remove(z.one.work() + "/lost.txt");
    z.two.send_keys("C-v");
    // Both files hold 4 bytes, so a total of 4 means one was copied and 8 would mean both. The
    // missing path does not stop the rest of the paste.
    ASSERT_TRUE(z.two.wait_for("FILE OPERATION: COPY DONE: 4 bytes copied.")) << z.two.capture();
    EXPECT_TRUE(z.two.wait_for("Clipboard: 1 entries no longer exist, skipped")) << z.two.capture();
    EXPECT_EQ(Tmux::read_file(z.two.work() + "/keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(z.two.work() + "/lost.txt"));
}

} // namespace
