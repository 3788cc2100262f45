// The trash keys on the memory console: Delete on the taken entries, the
// question where no trash can be had, and the trash view's rows and keys.
#include "copy_fixture.h"
#include "file_list.h"
#include "fixture.h"
#include "private_mount.h"

#include "zelfiles.h"
#include "zellist.h"
#include "zelloop.h"
#include "zelmount.h"
#include "zelstate.h"
#include "zeltrash.h"
#include "zeltrashui.h"
#include "zelview.h"

#include "dkstring.h"
#include "platform.h"

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

// Keeps the trash and the mount list in a scratch directory apart from the listed one, so they do
// not appear among the entries under test.
class TrashKeys : public FileListTest {
protected:
    // Must stay declared before data and mounts: members are initialised in this order, and both
    // paths are built from it.
    ScratchDir elsewhere{"zeltrashui-"};
    std::string data = elsewhere.path() + "/data";
    std::string mounts = elsewhere.path() + "/mounts";
    EnvGuard home_guard{"HOME"};
    EnvGuard xdg_guard{"XDG_DATA_HOME"};

    void SetUp() override
    {
        FileListTest::SetUp();
        ASSERT_TRUE(elsewhere.made());
        // The home trash is looked for below this directory, so it becomes data + "/Trash/", as
        // the view's second row shows.
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        // No trash of the machine's own file systems in the view.
        write_file(mounts, "");
        system_mounts_file = mounts.c_str();
    }

    void take(const std::string &name)
    {
        // Without this check a missing name would make toggle_select act on whatever entry the
        // cursor is on. The assertion leaves this helper but not the calling test.
        ASSERT_TRUE(go_to_entry(name.c_str()));
        toggle_select();
    }

    static std::string row(int y)
    {
        // A blank row gives npos, which wraps to 0 when 1 is added, so the whole string is erased.
        std::string r = screen_row(y);
        return r.erase(r.find_last_not_of(' ') + 1);
    }
};

TEST_F(TrashKeys, DeleteTakesTheSelectionAndTheViewShowsIt)
{
    file("a", 5);
    file("b", 3);
    subdir("t");
    file("t/in", 7);
    rescan_files(0);
    take("a");
    take("t");
    handle_key(KC_DEL);
    // The directory counts as one entry together with the file in it, so the message says 2
    // although three paths have moved.
    EXPECT_EQ(row(24), "Moved 2 entries to the trash");
    ASSERT_EQ(files_count, 1);
    EXPECT_STREQ(files_list[0]->name(), "b");
    EXPECT_TRUE(fs::exists(data + "/Trash/files/t/in"));

    EXPECT_THROW(trash_view(), MemoryKeysEmpty);
    EXPECT_EQ(row(1), "ZEL Trash ( newest first )");
    EXPECT_EQ(row(2), "Home trash: " + data + "/Trash/");
    EXPECT_EQ(row(3), "DELETED                        SiZE  ORIGINAL PATH                   1 of     2");
    // The same second for both: then by path.
    std::regex when("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ");
    EXPECT_TRUE(std::regex_search(row(4), when)) << row(4);
    // The date and time take 10 + 1 + 8 = 19 characters. Cutting them off leaves text that does
    // not depend on when the test runs.
    EXPECT_EQ(row(4).substr(19), "               5  " + dir + "/a");
    // A directory shows the size of what it holds, here the 7 bytes of t/in, and its path ends in
    // a slash.
    EXPECT_EQ(row(5).substr(19), "               7  " + dir + "/t/");
    EXPECT_EQ(row(6), "~");
    EXPECT_EQ(row(22), dir + "/a");
    EXPECT_EQ(row(23), "----- R Restore --- E Erase for good --- X Empty the trash --- ESC Exit -----");
}

TEST_F(TrashKeys, EmptyAsksWithTheCountFirst)
{
    file("a", 1);
    file("b", 1);
    rescan_files(0);
    take("a");
    take("b");
    handle_key(KC_DEL);

    push_keys({'x'});
    // The question is drawn and then finds no answer in the queue, so it stays on row 24 for the
    // next check.
    EXPECT_THROW(trash_view(), MemoryKeysEmpty);
    EXPECT_EQ(row(24), "Empty the trash: 2 entries? ( ENTER=Yes, ESC=No )");
    // Any key but Enter keeps the trash.
    push_keys({'x', 'n', KC_ESC});
    trash_view();
    EXPECT_EQ(fs::exists(data + "/Trash/files/a") + fs::exists(data + "/Trash/files/b"), 2);

    push_keys({'x', KC_ENTER});
    // Emptying does not close the view: it draws the empty list and throws at the wait for its
    // next key.
    EXPECT_THROW(trash_view(), MemoryKeysEmpty);
    EXPECT_TRUE(fs::is_empty(data + "/Trash/files"));
    EXPECT_TRUE(fs::is_empty(data + "/Trash/info"));
    // The message is 26 characters long, so centred in 80 columns it starts at offset (80 - 26) /
    // 2 = 27.
    EXPECT_EQ(row(10).find("*** The trash is empty ***"), 27u);
    EXPECT_EQ(row(3).substr(row(3).size() - 14), "    0 of     0");
}

// A file system without a trash: one question for all its entries. The
// scripted console answers only what is asked (no key typed ahead).
using NoTrash = CopyFixture;

TEST_F(NoTrash, TheQuestionComesOnceForAFileSystem)
{
    EnvGuard xdg("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
    PrivateTmpfs mnt(root + "mnt");
    if (!mnt.ok())
        GTEST_SKIP() << mnt.why();
    std::string top = mnt.path() + "/";
    fs::create_directory(top + "elsewhere");
    // The trash directory for this user is a symbolic link, which is not accepted as a trash, so
    // this file system has none. The last check confirms that nothing was moved through the link.
    fs::create_directory_symlink(top + "elsewhere", top + ".Trash-" + std::to_string(plat_uid()));
    ASSERT_EQ(plat_chdir(top.c_str()), 0);
    work_path = top.c_str();

    // Escape keeps both files and Enter erases them. The files are written again in each round, so
    // the second does not depend on the first.
    for (int key : {KC_ESC, KC_ENTER}) {
        write_file(top + "f1", "1");
        write_file(top + "f2", "2");
        list({"f1", "f2"}, {"f1", "f2"});
        // One key for two files: a second question would find the queue empty and throw, and if no
        // question came the key would be left over.
        keys({key});
        handle_key(KC_DEL);
        EXPECT_EQ(console->keys_left(), 0u);
        // The count is 0 after Enter as well, because the files are erased and do not reach a
        // trash.
        EXPECT_EQ(trimmed_row(24), "Moved 0 entries to the trash");
        bool kept = key == KC_ESC;
        EXPECT_EQ(exists(top + "f1"), kept);
        EXPECT_EQ(exists(top + "f2"), kept);
        EXPECT_EQ(files_count, kept ? 2 : 0);
    }
    EXPECT_TRUE(fs::is_empty(top + "elsewhere"));
}

} // namespace
