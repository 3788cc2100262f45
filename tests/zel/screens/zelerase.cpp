// Erase: the confirmation, files and trees, links, failures inside a tree.
#include "copy_fixture.h"

#include "modal.h"
#include "zelview.h"

#include <cstring>
#include <functional>

namespace {

using Erase = CopyFixture;

// Runs erase_files and erase_tree on real files in a scratch tree and checks both what is left on
// disk and what the console showed. An erase_files test creates entries under src, fills the file
// list from their names with list(), queues the answers and only then makes the call, because the
// questions take their keys from that queue. Passing false erases the selected entries, while the
// tests that pass true leave the entry unselected. Two tests call erase_tree directly, which asks
// for no confirmation, to check its return code.
TEST_F(Erase, ConfirmationAndSummary)
{
    write_file(src + "a", "12345");
    write_file(src + "b", "xy");
    // The second set of names marks the selected entries, which erase_files(false) works on.
    list({"a", "b"}, {"a", "b"});

    // Any key but Enter removes nothing and keeps the selection.
    PeekConsole *peek = peek_console();
    peek->push_key('n');
    erase_files(false);
    // The text is 60 characters long and the 17 blanks fill it up to 77, so the rest of a longer
    // earlier line would be noticed. The total is 5 + 2 = 7 bytes.
    EXPECT_EQ(peek->l1.substr(0, 77), "ERASE: 7 bytes in: ( ENTER to confirm, other key to cancel )" + std::string(17, ' '));
    EXPECT_EQ(peek->l2.substr(0, 20), "SELECTED FILES/DIRS ");
    EXPECT_TRUE(exists(src + "a"));
    EXPECT_EQ(files_count, 2);
    EXPECT_EQ(files_list[0]->_sel + files_list[1]->_sel, 2);

    peek->push_key(KC_ENTER);
    erase_files(false);
    EXPECT_FALSE(exists(src + "a"));
    EXPECT_FALSE(exists(src + "b"));
    EXPECT_EQ(files_count, 0);
    EXPECT_EQ(peek->row(25).substr(0, 28), "ERASE DONE: 7 bytes freed.  ");

    write_file(src + "c", "c");
    list({"c"});
    // With this option off, the closing message carries no byte count, as the last check of this
    // test shows.
    opt.bytes_freed = 0;
    peek->push_key(KC_ENTER);
    erase_files(true);
    EXPECT_EQ(peek->l2.substr(0, src.size() + 2), src + "c ");
    EXPECT_FALSE(exists(src + "c"));
    EXPECT_EQ(peek->row(25).substr(0, 12), "ERASE DONE  ");
}

// A resize while the question is shown redraws it at the new bottom and
// waits on: the Enter after it confirms.
TEST_F(Erase, ResizeKeepsTheConfirmation)
{
    write_file(src + "a", "12345");
    list({"a"});
    modal_set_backdrop(redraw_list_screen);
    // The resize is the only event queued. Once it is handled the wait finds nothing more to read
    // and throws, which leaves the question on the screen for the row checks below.
    console->push_resize(100, 30);
    EXPECT_THROW(erase_files(true), std::runtime_error);
    // The question takes the last two rows, so on a screen of 30 rows it must have moved to 29 and
    // 30.
    EXPECT_EQ(row(29).substr(0, 24), "ERASE: 5 bytes in: ( ENT");
    EXPECT_EQ(row(30).substr(0, src.size() + 1), src + "a");
    EXPECT_TRUE(exists(src + "a"));

    console->push_resize(80, 25);
    keys({KC_ENTER});
    erase_files(true);
    // The backdrop is set outside the fixture's objects, so it is taken away here before later
    // tests run.
    modal_set_backdrop(nullptr);
    EXPECT_FALSE(exists(src + "a"));
    EXPECT_EQ(console->keys_left(), 0u);
}

TEST_F(Erase, CancelledCountShowsNoInfoAndStillAsks)
{
    plat_mkdir((src + "d").c_str(), 0755);
    write_file(src + "d/f", "f");
    list({"d"});
    PeekConsole *peek = peek_console();
    // The condition holds from the first check, so counting the bytes of the directory is cut
    // short and the question has no total to show. Enter must still erase the tree.
    peek->break_when = [] { return true; };
    peek->push_key(KC_ENTER);
    erase_files(true);
    EXPECT_EQ(peek->l1.substr(0, 25), "ERASE: ( NO INFO! ) bytes");
    EXPECT_FALSE(exists(src + "d"));
}

TEST_F(Erase, ReadOnlyFilesAndNestedTrees)
{
    plat_mkdir((src + "t").c_str(), 0755);
    plat_mkdir((src + "t/ro").c_str(), 0755);
    write_file(src + "t/ro/f", "1234");
    plat_chmod((src + "t/ro/f").c_str(), 0444);
    // The directory loses its write permission only after its file exists, since an ordinary user
    // could not create the file afterwards. For the same reason the erase has to deal with the
    // directory's mode and not just the file's: unlinking needs write permission on the directory.
    plat_chmod((src + "t/ro").c_str(), 0555);
    write_file(src + "t/g", "12");
    list({"t"});
    keys({KC_ENTER});
    erase_files(true);
    EXPECT_FALSE(exists(src + "t"));
    // 4 bytes from the nested file and 2 from t/g; the directories add nothing.
    EXPECT_EQ(trimmed_row(25), "ERASE DONE: 6 bytes freed.");
}

TEST_F(Erase, LinksAreRemovedAsLinks)
{
    plat_mkdir((root + "keep").c_str(), 0755);
    write_file(root + "keep/precious", "p");
    // The read-only mode makes a followed link visible: an erase that made the target writable
    // before removing it would change 0444.
    plat_chmod((root + "keep/precious").c_str(), 0444);
    plat_symlink((root + "keep").c_str(), (src + "dirlink").c_str());
    plat_mkdir((src + "tree").c_str(), 0755);
    // One link to the directory stands in the list itself and this one inside a tree, so both the
    // entry's own handling and the walk below it are covered.
    plat_symlink((root + "keep").c_str(), (src + "tree/inner").c_str());
    plat_symlink((root + "keep/precious").c_str(), (src + "tree/filelink").c_str());
    list({"dirlink", "tree"}, {"dirlink", "tree"});
    // The entry counts as a directory and a link at once. Code that looked at the directory flag
    // alone would descend into keep.
    ASSERT_TRUE(files_list[0]->_is_dir && files_list[0]->_is_link);
    keys({KC_ENTER});
    erase_files(false);
    EXPECT_FALSE(exists(src + "dirlink"));
    EXPECT_FALSE(exists(src + "tree"));
    EXPECT_EQ(read_file(root + "keep/precious"), "p");
    FileStatus st;
    plat_stat((root + "keep/precious").c_str(), st);
    // The mask 07777 drops the file type bits and leaves the permissions to compare.
    EXPECT_EQ(st.mode & 07777, 0444u) << "the link's target keeps its attributes";

    // erase_tree handed a link to a directory removes only the link.
    plat_symlink((root + "keep").c_str(), (src + "l2").c_str());
    EXPECT_EQ(erase_tree((src + "l2").c_str(), nullptr), 0);
    EXPECT_FALSE(exists(src + "l2"));
    EXPECT_TRUE(exists(root + "keep/precious"));
}

TEST_F(Erase, SkippedFileKeepsItsAncestors)
{
    plat_mkdir((src + "top").c_str(), 0755);
    plat_mkdir((src + "top/mid").c_str(), 0755);
    plat_mkdir((src + "top/mid/low").c_str(), 0755);
    write_file(src + "top/mid/low/stuck", "s");
    write_file(src + "top/mid/other", "o");
    write_file(src + "top/loose", "l");
    // A file that cannot be removed: immutable for root, a read-only
    // directory for everybody else.
    bool immutable = plat_uid() == 0 &&
                     std::system(("chattr +i '" + src + "top/mid/low/stuck' 2>/dev/null").c_str()) == 0;
    if (!immutable)
        GTEST_SKIP() << "needs root and chattr to make a file that cannot be removed";
    write_file(src + "after", "a");
    list({"after", "top"}, {"after", "top"});
    // Enter confirms; S skips the stuck file; then low, mid and top fail in
    // turn (their contents stayed): S, S at the tree questions and C at the
    // question of the run.
    keys({KC_ENTER, 's', 's', 's', 'c'});
    erase_files(false);
    // All five answers were used: one confirmation and four failures, no more and no fewer.
    EXPECT_EQ(console->keys_left(), 0u);
    EXPECT_TRUE(exists(src + "top/mid/low/stuck"));
    EXPECT_FALSE(exists(src + "top/mid/other"));
    EXPECT_FALSE(exists(src + "top/loose"));
    EXPECT_FALSE(exists(src + "after"));
    EXPECT_TRUE(listed("top"));
    EXPECT_FALSE(listed("after"));
    // The other entry has left the list, so index 0 is now top.
    EXPECT_EQ(files_list[0]->_sel, 1) << "a failed entry keeps its selection";
    // The flag has to come off, or the scratch tree could not be removed after the test.
    if (immutable)
        std::system(("chattr -i '" + src + "top/mid/low/stuck'").c_str());
}

TEST_F(Erase, VanishedDirectoryAsks)
{
    plat_mkdir((src + "gone").c_str(), 0755);
    write_file(src + "next", "n");
    list({"gone", "next"}, {"gone", "next"});
    // Removed after the list was read, so the list holds an entry that no longer exists and its
    // erase fails.
    plat_rmdir((src + "gone").c_str());
    keys({KC_ENTER, ' '});
    erase_files(false);
    EXPECT_EQ(console->keys_left(), 0u);
    EXPECT_TRUE(exists(src + "next")) << "Abort at the question stops the run";
    EXPECT_EQ(files_count, 2);
}

// The question after a failed entry shows the system's reason under the
// entry's path.
TEST_F(Erase, AFailedEntryShowsTheSystemsReason)
{
    bool root_user = plat_uid() == 0;
    struct Row {
        const char *name;
        std::function<bool()> make; // false: cannot be made here
        std::initializer_list<int> answers;
        const char *reason;
    } rows[] = {
        {"a vanished file", [] { return true; }, {KC_ENTER, 'c'}, "error: No such file or directory"},
        {"a vanished directory", [] { return true; }, {KC_ENTER, 'c'}, "error: No such file or directory"},
        {"an immutable file", [&] {
             write_file(src + "e", "e");
             return root_user && std::system(("chattr +i '" + src + "e' 2>/dev/null").c_str()) == 0;
         }, {KC_ENTER, 'c'}, "error: Operation not permitted"},
        {"a tree that keeps a file", [&] {
             plat_mkdir((src + "e").c_str(), 0755);
             write_file(src + "e/stuck", "s");
             return root_user && std::system(("chattr +i '" + src + "e/stuck' 2>/dev/null").c_str()) == 0;
         }, {KC_ENTER, 's', 'c'}, "error: Directory not empty"},
    };
    PeekConsole *peek = peek_console();
    for (const Row &r : rows) {
        if (!r.make())
            continue;
        // The row's name decides the entry type: only a name containing "directory" gets the flag
        // set below. Rewording a row can therefore change what it tests.
        bool dir = std::string(r.name).find("directory") != std::string::npos;
        list({"e"});
        // Nothing exists on disk to tell the type of this entry, so it is set by hand.
        if (dir)
            files_list[0]->_is_dir = 1;
        // The tree row needs one answer more than the others: S skips the stuck file, then
        // removing its parent fails because it is not empty, and C answers that second question.
        for (int k : r.answers)
            peek->push_key(k);
        erase_files(true);
        EXPECT_EQ(peek->keys_left(), 0u) << r.name;
        EXPECT_EQ(peek->l1.substr(0, src.size() + 2), src + "e ") << r.name;
        EXPECT_EQ(peek->l2.substr(0, std::strlen(r.reason) + 1), r.reason + std::string(" ")) << r.name;
        // Runs after every row, since the next one uses the same name e and must not find the old
        // file or its immutable flag.
        std::system(("chattr -R -i '" + src + "e' 2>/dev/null; rm -rf '" + src + "e'").c_str());
    }
}

TEST_F(Erase, EscapeStopsATree)
{
    plat_mkdir((src + "t").c_str(), 0755);
    for (int i = 0; i < 5; i++)
        plat_mkdir((src + "t/" + std::to_string(i)).c_str(), 0755);
    // Asks for a break once at least one of the five subdirectories is gone, so the walk is
    // stopped in the middle and not before it has removed anything.
    console->break_when = [this] {
        int left = 0;
        for (int i = 0; i < 5; i++)
            left += exists(src + "t/" + std::to_string(i));
        return left < 5;
    };
    EXPECT_EQ(erase_tree((src + "t").c_str(), nullptr), CR_ABORTED);
    // The parent goes last in a tree, so a stopped erase must leave it in place.
    EXPECT_TRUE(exists(src + "t"));
    EXPECT_EQ(console->breaks, 1);
}

} // namespace
