// Bulk rename through the key W and the internal editor on the memory
// console: the edited lines become renames, the status lines report them,
// and the temporary file of the names is gone afterwards.
#include "file_list.h"
#include "fixture.h"

#include "zelbulkui.h"
#include "zelhelp.h"
#include "zelfiles.h"
#include "zellist.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zelreport.h"
#include "zelview.h"

#include "console.h"
#include "platform.h"
#include "scroll.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test makes files in the fixture's directory, marks entries or leaves the cursor on one,
// queues the editor's keys and then runs the command, which returns only once the editor is left.
// The result is read from the disk, from rows 24 and 25 and from the cursor's entry.
class BulkRenameUi : public FileListTest {
protected:
    // Kept apart from the directory being renamed in, so that an empty listing here shows that the
    // command removed its own file.
    ScratchDir temp{"zel-bulk-tmp-"};
    EnvGuard tmpdir{"TMPDIR"};

    void SetUp() override
    {
        ui_attach();
        FileListTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked here.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(temp.made());
        plat_set_env("TMPDIR", temp.path().c_str());
        opt.internal_editor = 1;
    }

    // A set, because directory iteration has no defined order.
    std::set<std::string> on_disk(const std::string &where)
    {
        std::set<std::string> names;
        for (const auto &e : fs::directory_iterator(where))
            names.insert(e.path().filename().string());
        return names;
    }

    // Adds marks without clearing older ones, and passes silently over a name that is not listed.
    // Writing _sel directly bypasses the totals, hence the update at the end.
    void select(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            for (int i = 0; i < files_count; i++)
                if (std::string(files_list[i]->name()) == n)
                    files_list[i]->_sel = 1;
        update_totals();
    }

    std::string line(int y)
    {
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
        // empty string.
        std::string r = screen_row(y);
        return r.substr(0, r.find_last_not_of(' ') + 1);
    }

    const char *current() { return files_list[file_list_index.pos]->name(); }
};

} // namespace

TEST_F(BulkRenameUi, WRenamesWhatTheEditorLeaves)
{
    // Only "one" and "two" are marked, so the editor holds those two lines. In the swap, Ctrl+Y
    // drops "one" and it is typed again below "two": one becomes two and two becomes one, although
    // both names are in use. In "a name in use" the unchanged line "two" counts neither as renamed
    // nor as failed.
    struct Case {
        const char *what;
        std::vector<int> keys;            // in the editor, Ctrl+X saves and leaves
        std::set<std::string> after;
        const char *status1, *status2, *cursor;
    } cases[] = {
        {"two edited lines", {KC_END, '-', '1', KC_DOWN, KC_HOME, 'x', KC_CTRL_X},
         {"one-1", "three", "xtwo"}, "Bulk rename: 2 renamed, 0 failed", "", "one-1"},
        {"a swap", {KC_CTRL_Y, KC_END, KC_ENTER, 'o', 'n', 'e', KC_CTRL_X},
         {"one", "three", "two"}, "Bulk rename: 2 renamed, 0 failed", "", "two"},
        {"a name in use", {KC_CTRL_Y, 't', 'h', 'r', 'e', 'e', KC_ENTER, KC_CTRL_X},
         {"one", "three", "two"}, "Bulk rename: 0 renamed, 1 failed",
         "one -> three: the name exists", "one"},
        {"a line too few", {KC_CTRL_Y, KC_CTRL_X},
         {"one", "three", "two"}, "Bulk rename: 2 names expected, 1 given", "", "one"},
        {"left unsaved", {'z', KC_CTRL_K, KC_ESC, 'q'},
         {"one", "three", "two"}, "Bulk rename: 0 renamed, 0 failed", "", "one"},
    };
    for (const Case &c : cases) {
        // Each case starts from the same three files, whatever names the one before left.
        for (const auto &e : fs::directory_iterator(dir))
            fs::remove(e.path());
        clear_files_list();
        file("one", 1);
        file("two", 2);
        file("three", 3);
        rescan_files(0);
        ASSERT_TRUE(go_to_entry("one"));
        select({"one", "two"});
        for (int k : c.keys)
            push_keys({k});
        // All keys must be queued by now, since the editor takes them from inside this call.
        handle_key('w');
        EXPECT_EQ(on_disk(dir), c.after) << c.what;
        EXPECT_EQ(line(24), c.status1) << c.what;
        EXPECT_EQ(line(25), c.status2) << c.what;
        EXPECT_STREQ(current(), c.cursor) << c.what;
        EXPECT_TRUE(on_disk(temp.path()).empty()) << c.what;
    }
}

TEST_F(BulkRenameUi, ANameWithALineFeedOpensNoEditor)
{
    // With one name per line, this name would take up two lines and the lines could no longer be
    // matched to entries. The whole command is refused, so "c" keeps its name too.
    file("a\nb", 1);
    file("c", 1);
    rescan_files(0);
    for (int i = 0; i < files_count; i++)
        files_list[i]->_sel = 1;
    update_totals();
    // An editor would read a key from the empty queue and fail the test.
    bulk_rename();
    EXPECT_EQ(line(24), "Bulk rename: a name holds a line feed");
    EXPECT_EQ(on_disk(dir), (std::set<std::string>{"a\nb", "c"}));
    EXPECT_TRUE(on_disk(temp.path()).empty());
}

TEST_F(BulkRenameUi, WithoutASelectionTheCurrentEntryIsRenamed)
{
    file("first", 1);
    // A directory as the current entry shows that renaming is not limited to files.
    subdir("second");
    rescan_files(0);
    ASSERT_TRUE(go_to_entry("second"));
    push_keys({KC_END, '2', KC_CTRL_X});
    handle_key('w');
    EXPECT_EQ(on_disk(dir), (std::set<std::string>{"first", "second2"}));
    EXPECT_STREQ(current(), "second2");
    EXPECT_EQ(line(24), "Bulk rename: 1 renamed, 0 failed");
}

TEST_F(BulkRenameUi, TheHelpListNamesW)
{
    std::string shown;
    // Pass number n queues n Page Downs, so the five passes stop one page further each time. The
    // exception raised by the empty queue leaves the page on the screen to be read.
    for (int pages = 0; pages < 5; pages++) {
        for (int i = 0; i < pages; i++)
            push_keys({KC_PGDN});
        EXPECT_THROW(help_screen(), MemoryKeysEmpty);
        for (int y = 5; y <= 23; y++)
            shown += screen_row(y) + "\n";
    }
    EXPECT_NE(shown.find("W       -- Bulk rename selected/current file(s) in the editor"),
              std::string::npos)
        << shown;
}
