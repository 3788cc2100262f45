// The file clipboard's keys and menu on the memory console: what Ctrl+C and
// Ctrl+X put in zel.clp, what Ctrl+V pastes and keeps, the P menu and its
// list, damaged files and the archive work mode.
#include "file_list.h"
#include "fixture.h"

#include "clusters.h"
#include "dkstring.h"
#include "platform.h"
#include "scroll.h"
#include "zelclipui.h"
#include "zelfiles.h"
#include "zellist.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zelstate.h"
#include "zelview.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tests look at the clipboard through its file: a first line "copy" or "move", then one
// absolute path per line. Tests of taking read that file after a key, while tests of pasting write
// it by hand and let Ctrl+V bring entries from src into the fixture's directory. Messages are read
// from rows 24 and 25.
class Clip : public FileListTest {
protected:
    std::string src;   // another directory to paste from, ending in "/"
    std::string state; // the state directory, ending in "/"
    std::string clp;

    void SetUp() override
    {
        FileListTest::SetUp();
        if (HasFatalFailure())
            return;
        std::string made;
        ASSERT_EQ(plat_make_temp_dir("zelclipsrc", made), 0);
        // The ending slash lets tests append a name directly. The string made is used again for
        // the second directory, so it is copied first.
        src = made + "/";
        ASSERT_EQ(plat_make_temp_dir("zelclipstate", made), 0);
        state = made + "/";
        clp = state + "zel.clp";
        state_kept = true;
        // Points the program at a file of this test alone, so no clipboard from outside is read or
        // overwritten.
        clipboard_file.assign(clp.c_str());
        opt.allow_beep = 0;
    }

    void TearDown() override
    {
        // These are globals that outlive the fixture. The archive test changes the mode and the
        // archive name and relies on this reset.
        clipboard_file.assign("");
        work_mode = WM_NORMAL;
        archive_name.assign("");
        fs::remove_all(src);
        fs::remove_all(state);
        FileListTest::TearDown();
    }

    // The path as the clipboard stores it for an entry of the work directory.
    std::string here(const std::string &name) const { return dir + "/" + name; }

    // Cuts blanks at both ends, as pieces taken from a menu may have padding before the text; "
    // ab " gives "ab" and a blank row gives "".
    static std::string trimmed(std::string s)
    {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        size_t n = s.find_first_not_of(' ');
        return n == std::string::npos ? "" : s.substr(n);
    }
    std::string line1() { return trimmed(screen_row(24)); }
    std::string line2() { return trimmed(screen_row(25)); }

    // Also moves the cursor to the entry, so a test that cares about the cursor must place it
    // after the last call.
    void select(const char *name)
    {
        ASSERT_TRUE(go_to_entry(name)) << name;
        files_list[file_list_index.pos]->_sel = 1;
        update_totals();
    }

    // Searches the list in memory, not the disk, so it shows whether the list was read again after
    // a paste.
    bool listed(const std::string &name)
    {
        for (int i = 0; i < files_count; i++)
            if (name == files_list[i]->name())
                return true;
        return false;
    }
};

// ---------------------------------------------------------------- taking

TEST_F(Clip, CtrlCAndCtrlXPutTheTakenEntriesInAsFullPaths)
{
    file("a", 1);
    file("b", 2);
    file("c", 3);
    rescan_files(0);
    // The cursor's entry counts only when nothing is marked: in the first case the cursor is on
    // "b", yet "a" and "c" go in.
    struct Case {
        int key;
        std::vector<const char *> selected;
        const char *cursor;
        std::string text, said;
    } cases[] = {
        {KC_CTRL_C, {"a", "c"}, "b", "copy\n" + here("a") + "\n" + here("c") + "\n",
         "Clipboard: 2 entries to copy"},
        {KC_CTRL_X, {}, "b", "move\n" + here("b") + "\n", "Clipboard: 1 entries to move"},
        {KC_CTRL_X, {"a", "b", "c"}, "a",
         "move\n" + here("a") + "\n" + here("b") + "\n" + here("c") + "\n",
         "Clipboard: 3 entries to move"},
        {KC_CTRL_C, {}, "c", "copy\n" + here("c") + "\n", "Clipboard: 1 entries to copy"},
    };
    for (const Case &c : cases) {
        // Taking entries keeps their marks, so those of the previous case have to be removed here.
        for (int i = 0; i < files_count; i++)
            files_list[i]->_sel = 0;
        update_totals();
        for (const char *s : c.selected)
            select(s);
        ASSERT_TRUE(go_to_entry(c.cursor));
        EXPECT_EQ(handle_key(c.key), 1);
        // Each one replaces the clipboard.
        EXPECT_EQ(read_file(clp), c.text) << c.said;
        EXPECT_EQ(line1(), c.said);
        // With no marks this expects 0: taking the current entry does not mark it.
        EXPECT_EQ(totals.sel_count, int(c.selected.size())) << "the selection stays";
        EXPECT_EQ(files_count, 3);
    }
}

TEST_F(Clip, ANameHoldingALineFeedCannotGoIn)
{
    // The file has one path per line, so "x\ny" would read back as two paths. Beside a good name
    // it is left out and counted; alone, it leaves nothing to take, and the old clipboard is kept.
    file("a", 1);
    file("x\ny", 1);
    rescan_files(0);
    select("a");
    select("x\ny");
    handle_key(KC_CTRL_C);
    EXPECT_EQ(read_file(clp), "copy\n" + here("a") + "\n");
    EXPECT_EQ(line1(), "Clipboard: 1 entries to copy");
    EXPECT_EQ(line2(), "Clipboard: a name holding a line feed cannot go in (1 left out)");

    files_list[0]->_sel = files_list[1]->_sel = 0;
    update_totals();
    ASSERT_TRUE(go_to_entry("x\ny"));
    handle_key(KC_CTRL_X);
    EXPECT_EQ(line1(), "Clipboard: a name holding a line feed cannot go in");
    EXPECT_EQ(read_file(clp), "copy\n" + here("a") + "\n") << "the clipboard stays";
}

TEST_F(Clip, FindResultsAndPanelizedListsPutTheirAbsolutePaths)
{
    // The two entries lie in different directories, neither of them the work path, so joining the
    // work path and a name would give wrong lines.
    fs::create_directory(src + "sub");
    write_file(src + "x", "1");
    write_file(src + "sub/y", "2");
    panelize_list.append((src + "x").c_str());
    panelize_list.append((src + "sub/y").c_str());
    rescan_files(0);
    ASSERT_EQ(files_count, 2);
    for (int i = 0; i < files_count; i++)
        files_list[i]->_sel = 1;
    update_totals();
    handle_key(KC_CTRL_C);
    std::string text = read_file(clp);
    EXPECT_NE(text.find("\n" + src + "x\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n" + src + "sub/y\n"), std::string::npos) << text;
    // Three line feeds are the heading and two paths, so nothing else went in.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
}

// ---------------------------------------------------------------- pasting

TEST_F(Clip, PastingACopyCopiesIntoTheWorkPathAndKeepsTheClipboard)
{
    fs::create_directory(src + "d");
    write_file(src + "f1", "abc");
    write_file(src + "d/g", "defg");
    std::string text = "copy\n" + src + "f1\n" + src + "d\n";
    write_file(clp, text);
    file("old", 1);
    rescan_files(0);

    EXPECT_EQ(handle_key(KC_CTRL_V), 1);
    EXPECT_EQ(read_file(here("f1")), "abc");
    EXPECT_EQ(read_file(here("d/g")), "defg");
    EXPECT_EQ(read_file(src + "f1"), "abc") << "a copy keeps its source";
    // Three bytes of f1 and four of d/g make the 7; the directory itself adds nothing.
    EXPECT_EQ(line2(), "FILE OPERATION: COPY DONE: 7 bytes copied.");
    EXPECT_TRUE(listed("f1") && listed("d") && listed("old")) << "the list is read again";
    EXPECT_EQ(read_file(clp), text);

    // Pasted again: the overwrite questions of C, for f1 and for d/g.
    push_keys({'n', 'n'});
    handle_key(KC_CTRL_V);
    // No key left over means that both questions were asked. With both files refused, the message
    // has no byte count.
    EXPECT_EQ(screen().key_waiting(), 0);
    EXPECT_EQ(line2(), "FILE OPERATION: COPY DONE");
}

TEST_F(Clip, PastingACutMovesAndEmptiesTheClipboard)
{
    write_file(src + "m1", "1");
    write_file(src + "m2", "22");
    write_file(clp, "move\n" + src + "m1\n" + src + "m2\n");
    rescan_files(0);
    handle_key(KC_CTRL_V);
    EXPECT_EQ(read_file(here("m1")), "1");
    EXPECT_EQ(read_file(here("m2")), "22");
    EXPECT_FALSE(fs::exists(src + "m1"));
    EXPECT_FALSE(fs::exists(src + "m2"));
    // The heading alone is an empty clipboard, which the second paste below confirms.
    EXPECT_EQ(read_file(clp), "move\n");
    EXPECT_EQ(line2(), "FILE OPERATION: MOVE DONE");
    EXPECT_TRUE(listed("m1") && listed("m2"));

    handle_key(KC_CTRL_V);
    EXPECT_EQ(line1(), "Clipboard is empty");
}

TEST_F(Clip, AfterACutThoseThatDidNotMoveStay)
{
    write_file(src + "ok", "1");
    write_file(src + "kept", "2");
    write_file(src + "stuck", "3");
    write_file(here("kept"), "old");
    // A directory in the way of a file: it cannot be replaced.
    subdir("stuck");
    file("stuck/inside", 1);
    write_file(clp, "move\n" + src + "ok\n" + src + "kept\n" + src + "stuck\n");
    rescan_files(0);
    // N keeps "kept"; Y for "stuck" fails, and C goes on.
    push_keys({'n', 'y', 'c'});
    handle_key(KC_CTRL_V);
    EXPECT_EQ(screen().key_waiting(), 0) << "every question was met";
    EXPECT_FALSE(fs::exists(src + "ok"));
    EXPECT_EQ(read_file(here("kept")), "old");
    EXPECT_TRUE(fs::exists(src + "stuck"));
    // Only the paths that are still at their source remain, in their old order, under the same
    // heading, so they can be pasted again.
    EXPECT_EQ(read_file(clp), "move\n" + src + "kept\n" + src + "stuck\n");
}

TEST_F(Clip, PathsThatNoLongerExistAreSkippedWithACount)
{
    write_file(src + "a", "xy");
    // Missing paths stand on both sides of the good one, so the paste must go on after the first
    // and count both.
    write_file(clp, "copy\n" + src + "gone1\n" + src + "a\n" + src + "gone2\n");
    rescan_files(0);
    handle_key(KC_CTRL_V);
    EXPECT_EQ(read_file(here("a")), "xy");
    EXPECT_EQ(line1(), "Clipboard: 2 entries no longer exist, skipped");
    EXPECT_EQ(line2(), "FILE OPERATION: COPY DONE: 2 bytes copied.");

    write_file(clp, "move\n" + src + "gone1\n");
    handle_key(KC_CTRL_V);
    EXPECT_EQ(line1(), "Clipboard: 1 entries no longer exist, skipped");
    // With every path gone no file operation runs, so the second row stays blank.
    EXPECT_EQ(line2(), "");
}

TEST_F(Clip, ADamagedFileIsAnEmptyClipboard)
{
    file("a", 1);
    rescan_files(0);
    // The heading is valid, but the path is not absolute, which makes the file count as damaged.
    std::string damaged = "move\nrelative\n";
    for (int key : {KC_CTRL_V, int('p')}) {
        write_file(clp, damaged);
        // From the menu the damage shows only when the list is asked for, so a second P is queued
        // to choose that row.
        if (key == 'p')
            push_keys({'p'});
        handle_key(key);
        EXPECT_EQ(line1(), "Clipboard is empty") << key;
        EXPECT_EQ(line2(), "Clipboard: " + clp + " is damaged, taken as empty") << key;
        EXPECT_EQ(files_count, 1);
        EXPECT_EQ(read_file(clp), damaged) << "read, never rewritten";
    }
    // Taking entries does not depend on the old content: a damaged file is simply replaced.
    handle_key(KC_CTRL_C);
    EXPECT_EQ(read_file(clp), "copy\n" + here("a") + "\n");
}

TEST_F(Clip, InAnArchiveTheKeysSaySo)
{
    file("a", 1);
    rescan_files(0);
    // The clipboard is filled, so Ctrl+V cannot be answering that it is empty.
    write_file(clp, "copy\n" + src + "x\n");
    work_mode = WM_ARCHIVE;
    archive_name.assign("a");
    for (int key : {KC_CTRL_C, KC_CTRL_X, KC_CTRL_V}) {
        // Blanks the row, so that the message of the previous key cannot pass for this one's.
        status_line1("", 15);
        EXPECT_EQ(handle_key(key), 1);
        EXPECT_EQ(line1(), "Clipboard: not in an archive") << key;
        EXPECT_EQ(read_file(clp), "copy\n" + src + "x\n");
    }
}

// ---------------------------------------------------------------- the menu

TEST_F(Clip, TheMenuKeepsItsRowsAndItsRowsActAsTheKeys)
{
    file("a", 1);
    rescan_files(0);
    // No key is queued, so the menu stops at its first read and stays on the screen for the checks
    // below.
    EXPECT_THROW(handle_key('p'), MemoryKeysEmpty);
    EXPECT_EQ(trimmed(screen_text(50, 5, 30)), "File Clipboard");
    const char *rows[] = {"P Clipboard files list", "C Copy files to clipboard",
                          "X Cut  files to clipboard", "V Paste files from clipbrd",
                          "E Clear/flush clipboard"};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(trimmed(screen_text(52, 6 + i, 28)), rows[i]) << i;

    push_keys({'c'});
    // Opens the menu without going through handle_key; the queued letter picks the row. Nothing is
    // marked, so C and X take the current entry "a".
    clipboard_command(0);
    EXPECT_EQ(read_file(clp), "copy\n" + here("a") + "\n");
    push_keys({'x'});
    clipboard_command(0);
    EXPECT_EQ(read_file(clp), "move\n" + here("a") + "\n");
    push_keys({'e'});
    clipboard_command(0);
    EXPECT_EQ(line1(), "Clipboard cleared");
    // Clearing leaves the heading "copy" with no paths, and does so even after a cut.
    EXPECT_EQ(read_file(clp), "copy\n");
    push_keys({KC_ESC});
    clipboard_command(0);
    EXPECT_EQ(read_file(clp), "copy\n");

    write_file(src + "b", "bb");
    write_file(clp, "copy\n" + src + "b\n");
    push_keys({'v'});
    clipboard_command(0);
    EXPECT_EQ(read_file(here("b")), "bb");
    EXPECT_EQ(line2(), "FILE OPERATION: COPY DONE: 2 bytes copied.");
}

TEST_F(Clip, TheListShowsThePathsAndEnterGoesToOne)
{
    fs::create_directory(src + "sub");
    write_file(src + "sub/f0", "");
    write_file(src + "sub/f2", "");
    file("a", 1);
    rescan_files(0);
    write_file(clp, "move\n" + here("a") + "\n" + src + "sub/f2\n");

    push_keys({'p'});
    // The first P opens the menu and the queued one the list, which then runs out of keys and
    // stays visible.
    EXPECT_THROW(handle_key('p'), MemoryKeysEmpty);
    EXPECT_NE(screen_row(1).find("Clipboard: 2 entries to move"), std::string::npos) << screen_row(1);
    bool first = false, second = false;
    // The rows of the two paths are not fixed here, so the whole screen is searched.
    for (int y = 1; y <= 25; y++) {
        first = first || screen_row(y).find(here("a")) != std::string::npos;
        second = second || screen_row(y).find(src + "sub/f2") != std::string::npos;
    }
    EXPECT_TRUE(first && second);

    // Down moves from the first path to sub/f2. Enter then changes to that path's directory and
    // puts the cursor on the file.
    push_keys({'p', KC_DOWN, KC_ENTER});
    handle_key('p');
    EXPECT_EQ(std::string(work_path.c_text()), src + "sub/");
    ASSERT_NE(current_entry(), nullptr);
    EXPECT_STREQ(current_entry()->name(), "f2");
    EXPECT_EQ(read_file(clp), "move\n" + here("a") + "\n" + src + "sub/f2\n") << "only shown";

    // A file without even a heading also counts as an empty clipboard.
    write_file(clp, "");
    push_keys({'p'});
    handle_key('p');
    EXPECT_EQ(line1(), "Clipboard is empty");
}

} // namespace
