// The rename tools and classify over a real directory: the case rules, the
// errors they count, the group names, and the moves into the groups through
// the copy engine's questions.
#include "file_list.h"
#include "fixture.h"

#include "zel.h"
#include "zelcopy.h"
#include "zelfiles.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zelrename.h"
#include "zelview.h"

#include "dkstring.h"
#include "platform.h"
#include "scroll.h"
#include "zelreport.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Counts the questions of the engine and answers the overwrite question.
struct AskingHook : OpHook {
    int overwrites = 0;
    int errors = 0;
    // Refusing is the default, so a test has to set yes before a file in a group directory may be
    // replaced.
    Overwrite answer = Overwrite::no;
    // The count tells a question answered with no apart from a move that was skipped without
    // asking; both leave the files alike.
    Overwrite overwrite(const char *, const FileStatus &, const char *, const FileStatus &) override
    {
        overwrites++;
        return answer;
    }
    // Answers at once and reads no key, so the hook itself takes nothing from the queued keys.
    Answer error(Fault, const char *, int) override
    {
        errors++;
        return Answer::abort;
    }
};

// The helpers work on two things that drift apart: the real directory and the global files_list.
// Files made on disk show up in the list only after read_list, and marks are set on list entries,
// so the order is files, read_list, select, command.
class Rename : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure())
            return;
        // Keeps the moves of classify from depending on how much room the test disk has.
        opt.copy_free_space_check = 0;
    }

    void read_list() { rescan_files(0); }

    // Removes what is in the directory but keeps the directory itself, as the next round of a test
    // fills it again.
    void empty_dir()
    {
        for (const auto &e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
    }

    // Adds to the marks already set. The comparison is exact in case, and a name missing from the
    // list is passed over silently, so a misspelt one shows only in the later checks.
    void select(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            for (int i = 0; i < files_count; i++)
                if (std::string(files_list[i]->name()) == n)
                    files_list[i]->_sel = 1;
        // The marks were written straight into the entries, so the totals have to be counted anew.
        update_totals();
    }

    // Marks directories too, which lets the tests show that the commands themselves leave them
    // alone.
    void select_all()
    {
        for (int i = 0; i < files_count; i++)
            files_list[i]->_sel = 1;
        update_totals();
    }

    // The names in the directory (below it with a depth of one more).
    std::set<std::string> on_disk(const std::string &sub = "")
    {
        // A set, because directory_iterator gives its entries in no fixed order.
        std::set<std::string> names;
        for (const auto &e : fs::directory_iterator(dir + "/" + sub))
            names.insert(e.path().filename().string());
        return names;
    }

    std::string line(int y)
    {
        std::string r = screen_row(y);
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
        // an empty string.
        return r.substr(0, r.find_last_not_of(' ') + 1);
    }

    void rename_with(int row_key)
    {
        // The key must be queued before the call: rename_tools reads its menu choice from the
        // queue, and an empty queue throws MemoryKeysEmpty.
        push_keys({row_key});
        rename_tools();
    }
};

// ---------------------------------------------------------------- rename tools

TEST_F(Rename, CaseRulesOnOddNames)
{
    // The name is split at its last dot: row 2 lowers only the part before it, so A.TAR.GZ becomes
    // a.tar.GZ, while row 3 lowers only the part after it and gives A.TAR.gz. Makefile has no
    // extension, so row 3 leaves it as it is.
    struct Case {
        int row;
        std::set<std::string> after;
        int errors;
    } cases[] = {
        {'1', {"makefile", ".profile", "a.tar.gz", "readme.txt"}, 1},
        {'2', {"makefile", ".profile", "a.tar.GZ", "readme.TXT"}, 1},
        {'3', {"Makefile", ".profile", "A.TAR.gz", "README.txt"}, 1},
        {'4', {"MAKEFILE", ".profile", "A.TAR.GZ", "README.TXT"}, 1},
        {'5', {"MAKEFILE", ".profile", "A.TAR.GZ", "README.TXT"}, 1},
        {'6', {"Makefile", ".profile", "A.TAR.GZ", "README.TXT"}, 1},
        {'S', {"Makefile", ".profile", "A.TAR.GZ", "README.TXT"}, 0},
    };
    for (const Case &c : cases) {
        clear_files_list();
        empty_dir();
        // The round before has renamed the files, so each round makes the four names again.
        for (const char *n : {"Makefile", ".profile", "A.TAR.GZ", "README.TXT"})
            file(n, 1);
        subdir("DIR.X");
        // Without this .profile would be missing from the list, and its staying unchanged would
        // prove nothing.
        opt.show_hidden = 1;
        read_list();
        select_all();
        rename_with(c.row);
        std::set<std::string> want = c.after;
        want.insert("DIR.X"); // directories are never renamed
        EXPECT_EQ(on_disk(), want) << char(c.row);
        EXPECT_EQ(line(24), "Rename complete (errors: " + std::to_string(c.errors) + ")")
            << char(c.row);
        // The list follows the new names, selection kept.
        for (int i = 0; i < files_count; i++) {
            // The test does not rescan here, so these are the names rename_tools itself left in
            // files_list.
            EXPECT_TRUE(want.count(files_list[i]->name())) << files_list[i]->name();
            EXPECT_EQ(files_list[i]->_sel, 1);
        }
    }
}

// A name that is already taken is never replaced; a name the rule leaves
// as it is counts no error.
TEST_F(Rename, ExistingNameIsAnErrorAndStaysWhole)
{
    write_file(dir + "/README.TXT", "upper");
    // The two names differ only in case, so this test needs a file system that tells them apart.
    write_file(dir + "/readme.txt", "lower");
    write_file(dir + "/other.txt", "x");
    read_list();
    // other.txt is already in lower case and adds no error; the one counted comes from README.TXT,
    // whose new name is taken.
    select({"README.TXT", "other.txt"});
    rename_with('1');
    EXPECT_EQ(line(24), "Rename complete (errors: 1)");
    EXPECT_EQ(read_file(dir + "/README.TXT"), "upper");
    EXPECT_EQ(read_file(dir + "/readme.txt"), "lower");
    EXPECT_EQ(on_disk(), (std::set<std::string>{"README.TXT", "readme.txt", "other.txt"}));
}

TEST_F(Rename, NeedsFilesAndASelection)
{
    read_list();
    // No key is queued: the refusal must come before the menu, or reading a key would throw.
    rename_tools();
    EXPECT_EQ(line(24), "No files to rename... (Empty directory)");
    file("a", 1);
    read_list();
    rename_tools();
    EXPECT_EQ(line(24), "No files to rename... (You have to select required files)");
    select({"a"});
    push_keys({KC_ESC});
    rename_tools();
    EXPECT_EQ(line(24).find("Rename complete"), std::string::npos);
}

TEST_F(Rename, MenuRows)
{
    file("a", 1);
    read_list();
    select({"a"});
    // The menu is drawn before the empty queue throws, so its rows are still on the screen to be
    // compared.
    EXPECT_THROW(rename_tools(), MemoryKeysEmpty);
    EXPECT_NE(screen_row(5).find("Rename Tools"), std::string::npos);
    EXPECT_NE(screen_row(6).find("1 README.TXT => readme.txt"), std::string::npos);
    EXPECT_NE(screen_row(11).find("6 readme.txt => readme.TXT"), std::string::npos);
    EXPECT_NE(screen_row(12).find("S Sequential rename"), std::string::npos);
}

// ---------------------------------------------------------------- classify

TEST(ClassifyGroup, Modes)
{
    // A group equal to the file's own path gets ".---", since a directory cannot share a name with
    // the file beside it: "abc" in mode 3 gives "abc.---". "sub/README" gives plain "README", as
    // the two paths differ. An empty group means that the file stays: "..abc.txt" in mode 2 would
    // give "..".
    struct Case {
        const char *name;
        char mode;
        const char *group;
    } cases[] = {
        {"readme.txt", 'N', "readme"},   {"README", 'N', "README.---"},
        {"sub/README", 'N', "README"},   {"a.tar.gz", 'N', "a.tar"},
        {"a.c", 'E', "c"},               {"b.C", 'E', "C"},
        {"c", 'E', "---"},               {".profile", 'E', "---"},
        {"abcdef.c", '3', "abc"},        {"abcxyz.h", '3', "abc"},
        {"ab.c", '3', "ab"},             {"ab", '3', "ab.---"},
        {"abc", '3', "abc.---"},         {"abcd", '1', "a"},
        {".profile", 'N', ""},
        // "." and ".." name no directory to go into: such files stay.
        {"...foo", 'N', ""},             {"..abc.txt", '2', ""},
        {".bashrc.bak", '1', ""},
    };
    for (const Case &c : cases) {
        String g;
        classify_group(c.name, c.mode, g);
        EXPECT_STREQ(g.c_text(), c.group) << c.name << " " << c.mode;
    }
}

TEST_F(Rename, ClassifyByNameAndByExtension)
{
    for (const char *n : {"readme.txt", "readme.doc", "README", "read.me", ".profile"})
        file(n, 3);
    opt.show_hidden = 1;
    read_list();
    select_all();
    push_keys({'n'});
    classify_files();
    // ".profile" has no name to group by: it stays.
    EXPECT_EQ(on_disk(), (std::set<std::string>{"readme", "README.---", "read", ".profile"}));
    EXPECT_EQ(on_disk("readme"), (std::set<std::string>{"readme.txt", "readme.doc"}));
    EXPECT_EQ(on_disk("README.---"), (std::set<std::string>{"README"}));
    EXPECT_EQ(on_disk("read"), (std::set<std::string>{"read.me"}));
    // The three group directories and .profile.
    EXPECT_EQ(files_count, 4); // read again

    empty_dir();
    for (const char *n : {"a.c", "b.C", "x"})
        file(n, 1);
    read_list();
    select_all();
    push_keys({'e'});
    classify_files();
    // "c" and "C" form one group: the spelling met first names it.
    EXPECT_EQ(on_disk(), (std::set<std::string>{"c", "---"}));
    EXPECT_EQ(on_disk("c"), (std::set<std::string>{"a.c", "b.C"}));
    EXPECT_EQ(on_disk("---"), (std::set<std::string>{"x"}));
}

TEST_F(Rename, ClassifyLeavesDirectoriesAndUnselectedFiles)
{
    file("keep.txt", 1);
    file("go.txt", 1);
    subdir("sub.d");
    read_list();
    // sub.d is marked on purpose: if directories were classified by extension, it would end up in
    // a group "d".
    select({"go.txt", "sub.d"});
    push_keys({'e'});
    classify_files();
    EXPECT_EQ(on_disk(), (std::set<std::string>{"keep.txt", "sub.d", "txt"}));
    EXPECT_EQ(on_disk("txt"), (std::set<std::string>{"go.txt"}));
}

// A name already in the group directory is asked about; "no" keeps both.
TEST_F(Rename, NameInTheGroupAsksBeforeItIsReplaced)
{
    AskingHook hook;
    op_hook = &hook;
    write_file(dir + "/a.txt", "new");
    fs::create_directory(dir + "/txt");
    write_file(dir + "/txt/a.txt", "old");
    read_list();
    select({"a.txt"});
    push_keys({'e'});
    classify_files();
    EXPECT_EQ(hook.overwrites, 1);
    EXPECT_EQ(read_file(dir + "/a.txt"), "new");
    EXPECT_EQ(read_file(dir + "/txt/a.txt"), "old");

    hook.answer = Overwrite::yes;
    read_list();
    select({"a.txt"});
    push_keys({'e'});
    classify_files();
    // The counter runs on from the first call, so this is one more question.
    EXPECT_EQ(hook.overwrites, 2);
    EXPECT_FALSE(fs::exists(dir + "/a.txt"));
    EXPECT_EQ(read_file(dir + "/txt/a.txt"), "new");
}

// A group that cannot be made is reported, and its files stay where they are.
TEST_F(Rename, GroupThatCannotBeMadeIsReported)
{
    // Mode n takes readme.txt to the group "readme", and this plain file holds that name, so the
    // directory cannot be made.
    write_file(dir + "/readme", "a file in the way");
    write_file(dir + "/readme.txt", "mine");
    read_list();
    select({"readme.txt"});
    push_keys({'n'});
    EXPECT_THROW(classify_files(), MemoryKeysEmpty); // waits for a key
    EXPECT_EQ(line(24), "Cannot create directory: readme (press a key)");
    EXPECT_EQ(line(25).substr(0, 7), "error: ");

    read_list();
    select({"readme.txt"});
    AskingHook hook; // no break checks between the keys given here
    op_hook = &hook;
    push_keys({'n', ' ', KC_ESC}); // the key, then Abort at the move error
    classify_files();
    // Both keys were used up, so the report and the move error each waited for one.
    EXPECT_EQ(screen().keys_left(), 0u);
    EXPECT_EQ(read_file(dir + "/readme.txt"), "mine");
    EXPECT_EQ(read_file(dir + "/readme"), "a file in the way");
}

TEST_F(Rename, ClassifyNeedsASelectionAndEscapeEnds)
{
    file("a.c", 1);
    read_list();
    classify_files();
    EXPECT_EQ(line(24), "Classify function works only on already selected files...");
    select({"a.c"});
    push_keys({KC_ESC});
    classify_files();
    EXPECT_EQ(on_disk(), (std::set<std::string>{"a.c"}));
    // The escape kept the mark on a.c: without it the call would end with the refusal above
    // instead of reaching the menu.
    EXPECT_THROW(classify_files(), MemoryKeysEmpty);
    EXPECT_NE(screen_row(5).find("Classify files b"), std::string::npos);
    EXPECT_NE(screen_row(16).find("9 First 9 letter"), std::string::npos);
}

} // namespace
