// The file clipboard: zel.clp written and read back, damaged and unreadable
// files, names with line feeds, and what a paste keeps.
#include <gtest/gtest.h>

#include "dkstring.h"
#include "fixture.h"
#include "platform.h"
#include "zelclip.h"
#include "zelstate.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;

// Gives each test a directory of its own and points the program's globals at a clipboard file in
// it. The globals outlive the test object, so TearDown has to set them back.
class ClipFile : public testing::Test {
protected:
    std::string dir; // ends with "/"
    // Only the path: SetUp creates no file, so each test starts with the clipboard file missing.
    std::string clp;

    void SetUp() override
    {
        std::string made;
        ASSERT_EQ(plat_make_temp_dir("zelclip", made), 0);
        dir = made + "/";
        clp = dir + "zel.clp";
        state_kept = true;
        clipboard_file.assign(clp.c_str());
    }
    void TearDown() override
    {
        // Needed because a test may have turned it off, and a failed ASSERT leaves the test body
        // before it could restore anything itself.
        state_kept = true;
        // Otherwise the path would go on pointing into the directory removed below.
        clipboard_file.assign("");
        fs::remove_all(dir);
    }

    static Clipboard make(int mode, const Paths &paths)
    {
        Clipboard c;
        c.mode = mode;
        c.paths = paths;
        return c;
    }
};

// The file is the mode word and then one path to a line, each ended by a line feed. Everything
// else in a path, such as spaces, carriage returns, non-ASCII bytes or a final slash, is written
// as it is.
TEST_F(ClipFile, SavedTextAndReadBack)
{
    struct Case {
        Clipboard clip;
        const char *text;
    } cases[] = {
        {make(CM_COPY, {"/a/b", "/c"}), "copy\n/a/b\n/c\n"},
        {make(CM_MOVE, {"/with space/x", "/-dash", "/cr\rname", "/caf\xc3\xa9", "/dir/"}),
         "move\n/with space/x\n/-dash\n/cr\rname\n/caf\xc3\xa9\n/dir/\n"},
        {make(CM_MOVE, {}), "move\n"},
        {Clipboard(), "copy\n"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(clipboard_save(clp.c_str(), c.clip), 0) << c.text;
        EXPECT_EQ(read_file(clp), c.text);
        // Starts with another path, so a load that appended to the old list, or left it alone,
        // would fail.
        Clipboard back = make(CM_MOVE, {"/old"});
        EXPECT_EQ(clipboard_load(clp.c_str(), back), 0) << c.text;
        EXPECT_EQ(back.mode, c.clip.mode) << c.text;
        EXPECT_EQ(back.paths, c.clip.paths) << c.text;
    }
}

// Having no clipboard file yet is the normal first state, so it loads with 0 and not with an
// error.
TEST_F(ClipFile, MissingAndEmptyFilesAreAnEmptyClipboard)
{
    Clipboard c = make(CM_MOVE, {"/x"});
    EXPECT_EQ(clipboard_load(clp.c_str(), c), 0);
    EXPECT_TRUE(c.paths.empty());
    write_file(clp, "");
    // Filled again because the first load emptied it; without this the second check would prove
    // nothing.
    c = make(CM_MOVE, {"/x"});
    EXPECT_EQ(clipboard_load(clp.c_str(), c), 0);
    EXPECT_TRUE(c.paths.empty());
    EXPECT_EQ(c.mode, CM_COPY);
}

// One bad line spoils the whole file: with an empty line between /a and /b, neither path is kept.
// The mode also falls back from CM_MOVE to CM_COPY, so nothing of the old clipboard remains.
TEST_F(ClipFile, DamagedFilesGiveAnEmptyClipboard)
{
    // std::string and not char pointers, so that a case can contain a zero byte.
    const std::string cases[] = {
        "paste\n/a\n",           // unknown first line
        "COPY\n/a\n",            // the words are lower case
        "copy\nrelative/a\n",    // not an absolute path
        "copy\n/a\n\n/b\n",      // an empty line
        "copy\n/a\n/b",          // the last line cut short
        "copy",                  // even the first one
        std::string("copy\n/a\0b\n", 11),
        "\n",
        "move\n/a\n~/b\n",
    };
    for (const std::string &text : cases) {
        write_file(clp, text);
        Clipboard c = make(CM_MOVE, {"/x"});
        EXPECT_EQ(clipboard_load(clp.c_str(), c), CLIP_DAMAGED) << text;
        EXPECT_TRUE(c.paths.empty()) << text;
        EXPECT_EQ(c.mode, CM_COPY) << text;
    }
}

TEST_F(ClipFile, TooLargeOrNoFileInItsPlace)
{
    // Sparse: the size alone decides, nothing is read.
    write_file(clp, "copy\n");
    fs::resize_file(clp, std::uintmax_t(CLIP_MAX_BYTES) + 1);
    Clipboard c;
    EXPECT_EQ(clipboard_load(clp.c_str(), c), CLIP_DAMAGED);
    fs::remove(clp);

    fs::create_directory(clp);
    EXPECT_GT(clipboard_load(clp.c_str(), c), 0) << "a directory";
    fs::remove(clp);
    // No process writes to this FIFO, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(plat_mkfifo(clp.c_str(), 0600), 0);
    EXPECT_GT(clipboard_load(clp.c_str(), c), 0) << "a FIFO, read without blocking";
    EXPECT_TRUE(c.paths.empty());
}

TEST_F(ClipFile, PathsThatCannotGoInAreRefusedAndTheOldFileStays)
{
    ASSERT_EQ(clipboard_save(clp.c_str(), make(CM_COPY, {"/kept"})), 0);
    // The first list also has a good path, /a; a save is all or nothing, so it is not written
    // either.
    const Paths bad[] = {{"/a", "/line\nfeed"}, {"relative"}, {""}};
    for (const Paths &p : bad) {
        EXPECT_NE(clipboard_save(clp.c_str(), make(CM_MOVE, p)), 0) << p.back();
        EXPECT_EQ(read_file(clp), "copy\n/kept\n");
    }
}

// Opening the name for writing would follow the link and overwrite the file it points to, so the
// save has to put a new file in place of the link.
TEST_F(ClipFile, SavingReplacesALinkInsteadOfWritingThroughIt)
{
    std::string other = dir + "other";
    write_file(other, "precious");
    ASSERT_EQ(plat_symlink(other.c_str(), clp.c_str()), 0);
    ASSERT_EQ(clipboard_save(clp.c_str(), make(CM_COPY, {"/a"})), 0);
    EXPECT_EQ(read_file(other), "precious");
    EXPECT_FALSE(fs::is_symlink(clp));
    EXPECT_EQ(read_file(clp), "copy\n/a\n");
}

TEST_F(ClipFile, TakingLeavesOutNamesWithLineFeeds)
{
    Clipboard c = make(CM_COPY, {"/old"});
    // The result is the number of names left out, here two of the four. The others keep their
    // order and replace the old list instead of joining it.
    EXPECT_EQ(clipboard_take(c, CM_MOVE, {"/a", "/b\nc", "/d", "/\n"}), 2);
    EXPECT_EQ(c.mode, CM_MOVE);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(c.paths, (Paths{"/a", "/d"}));
    EXPECT_EQ(clipboard_take(c, CM_COPY, {}), 0);
    EXPECT_EQ(c.mode, CM_COPY);
    EXPECT_TRUE(c.paths.empty());
}

TEST_F(ClipFile, PasteAccounting)
{
    write_file(dir + "here", "");
    fs::create_directory(dir + "sub");
    // A link to nothing is still an entry that can be moved, so it must count as present; a check
    // that followed the link would call it gone.
    ASSERT_EQ(plat_symlink((dir + "nowhere").c_str(), (dir + "dangling").c_str()), 0);
    Clipboard c = make(CM_MOVE, {dir + "here", dir + "gone", dir + "sub", dir + "dangling",
                                 dir + "gone too"});
    Paths present;
    // The result is the number of paths not found: "gone" and "gone too".
    EXPECT_EQ(clipboard_present(c, present), 2);
    EXPECT_EQ(present, (Paths{dir + "here", dir + "sub", dir + "dangling"}));

    // What moved leaves; what failed, what was skipped, what is gone stay.
    clipboard_drop(c, {dir + "sub", dir + "here", dir + "not in it"});
    // The order of the dropped paths does not matter, and one that is not in the clipboard is
    // ignored.
    EXPECT_EQ(c.paths, (Paths{dir + "gone", dir + "dangling", dir + "gone too"}));
    // The list to drop is the clipboard's own, so the result must be right even if both arguments
    // share storage.
    clipboard_drop(c, c.paths);
    EXPECT_TRUE(c.paths.empty());
}

// Store and fetch take no path; they use clipboard_file, which SetUp has pointed at clp.
TEST_F(ClipFile, TheProgramsClipboardIsTheFileReadAgainAtEveryUse)
{
    ASSERT_EQ(clipboard_store(make(CM_COPY, {"/a"})), 0);
    EXPECT_EQ(read_file(clp), "copy\n/a\n");
    // Another ZEL writes a new one: the next use sees it.
    write_file(clp, "move\n/b\n/c\n");
    Clipboard c;
    EXPECT_EQ(clipboard_fetch(c), 0);
    EXPECT_EQ(c.mode, CM_MOVE);
    EXPECT_EQ(c.paths, (Paths{"/b", "/c"}));
    write_file(clp, "junk");
    EXPECT_EQ(clipboard_fetch(c), CLIP_DAMAGED);
    // The paths fetched before are gone too, so a damaged file cannot lead to a paste of an older
    // list.
    EXPECT_TRUE(c.paths.empty());
}

TEST_F(ClipFile, WithoutAKeptStateDirectoryTheClipboardLivesInMemory)
{
    state_kept = false;
    ASSERT_EQ(clipboard_store(make(CM_MOVE, {"/m"})), 0);
    EXPECT_FALSE(fs::exists(clp));
    Clipboard c;
    EXPECT_EQ(clipboard_fetch(c), 0);
    EXPECT_EQ(c.mode, CM_MOVE);
    EXPECT_EQ(c.paths, (Paths{"/m"}));
    // The clipboard in memory outlives the fixture and TearDown does not clear it, so it is
    // emptied here, while state_kept is still false.
    ASSERT_EQ(clipboard_store(Clipboard()), 0);
}

} // namespace
