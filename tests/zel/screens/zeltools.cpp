// User externals and the user menu, the tools menu, bookmarks, the command
// line, incremental search and the key without a function, through the key
// loop's dispatch on the memory console over a real directory.
#include "file_list.h"
#include "fixture.h"

#include "zel.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zeltools.h"
#include "zeluti.h"
#include "zelview.h"

#include "dkstring.h"
#include "platform.h"
#include "scroll.h"
#include "zelreport.h"
#include "zelhist.h"

#include <strings.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The tests rely on this program writing, to the file named by its first argument, the count of
// the remaining arguments and then those arguments, one to a line. A file name that the shell
// split in two would therefore show as a higher count.
const std::string printargs = std::string(ZEL_BUILD_DIR) + "/tests/printargs";

// Keys reach the code in two ways: keys() hands them to handle_key, while the menus and prompts
// opened from there read the queue filled by push_keys and push_text. That queue must be filled
// before the key that opens the menu. When it runs dry, MemoryKeysEmpty is thrown and the screen
// stays as it was at that moment, which several tests use to look at an open menu.
class Tools : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        startup_path.assign(work_path);
        file_list_index.smooth = 1;
    }

    // Files made on disk are not in files_list until this runs, so a test calls it after creating
    // them and before moving the cursor.
    void read_list() { rescan_files(0); }

    // A configuration line as the reader takes it.
    void ux(const std::string &line) { config_line(("x=" + line).c_str()); }

    // Redraws before each key and once after the last, so screen checks see the finished result.
    // If a prompt runs out of queued keys, the exception skips the last redraw and the prompt
    // stays visible.
    void keys(std::initializer_list<int> list)
    {
        for (int k : list) {
            redraw_pending();
            handle_key(k);
        }
        redraw_pending();
    }

    // A name that is not in the list leaves the cursor where it was and reports nothing, so the
    // list must have been read after the file was made.
    void cursor_to(const char *name)
    {
        for (int i = 0; i < files_count; i++)
            if (std::string(files_list[i]->name()) == name)
                file_list_index.go(i);
    }

    // Needs a list that is not empty, since the entry at the cursor is used without a check.
    const char *current() { return files_list[file_list_index.pos]->name(); }
    // The commands name their output just "out", so this finds it as long as they run in the test
    // directory.
    std::string out() { return read_file(dir + "/out"); }
    // Row y without its trailing blanks.
    std::string line(int y)
    {
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
        // empty string.
        std::string r = screen_row(y);
        return r.substr(0, r.find_last_not_of(' ') + 1);
    }
};

// ---------------------------------------------------------------- matching

TEST_F(Tools, FindUserExternalProbesAndOrder)
{
    // The number find_user_external returns is the position among these lines, counted from 0 in
    // the order they are read: Tar, the third line, is 2.
    ux("Text,F3,.txt.,first");
    ux("C,F3,.c.h.,second, with comma");
    ux("Tar,F4,.tar.gz.,tar");
    ux("Items,F5,.cc.c.,items");
    // An extension matches as a whole item between dots. ".bc" would need ".bc." in the list, and
    // ".abc." has an "a" where that dot should be.
    ux("Abc,F6,.abc.,abc");
    ux("Bare,F7,.txt...,bare");
    ux("Exe,INS,.**.,exe");
    ux("Other,XX,.txt.,never");
    // A want of -1 means that no line fits both the key and the extension or type mark; the
    // command is then expected to be empty.
    struct Case {
        int key;
        const char *ext, *type;
        int want;
        const char *command;
    } cases[] = {
        {KC_F3, ".c", "--", 1, "second"},     // a key-bound command stops at its comma
        {KC_F3, ".txt", "--", 0, "first"},
        {KC_F3, ".pas", "--", -1, ""},
        {KC_F3, ".TXT", "--", -1, ""},        // letter case counts
        {KC_F4, ".gz", "--", 2, "tar"},
        {KC_F4, ".tar", "--", 2, "tar"},
        {KC_F5, ".c", "--", 3, "items"},      // the last item of the list
        {KC_F6, ".bc", "--", -1, ""},         // never part of an item
        {KC_F7, "", "--", 5, "bare"},         // ".." for a name without extension
        {KC_F3, "", "--", -1, ""},
        {KC_INS, ".sh", "**", 6, "exe"},      // by type mark
        {KC_INS, ".sh", "--", -1, ""},
        {KC_F1, ".txt", "--", -1, ""},
    };
    for (const Case &c : cases) {
        // Made anew for each case, so a command left from the case before cannot satisfy a check.
        String command;
        EXPECT_EQ(find_user_external(c.key, c.ext, c.type, &command), c.want) << c.key << c.ext;
        EXPECT_STREQ(command.c_text(), c.command) << c.key << c.ext;
    }
    EXPECT_EQ(find_user_external(KC_F3, ".txt", "--"), 0); // without an output
}

TEST_F(Tools, MessagesOfUserExternals)
{
    ux("Text,F3,.txt.,true");
    read_list();
    keys({KC_F3});
    // F3 is bound here, yet the message about the empty list comes instead of a run, because there
    // is no entry to take an extension from.
    EXPECT_EQ(line(24), "Directory is empty: user externals are disabled!");
    file("a.pas", 1);
    file("Makefile", 1);
    read_list();
    cursor_to("a.pas");
    keys({KC_F3});
    // The brackets hold the key code and the extension. Makefile has no extension, so in its
    // message nothing follows the comma.
    EXPECT_EQ(line(24), "No user external defined for this key and extension (1061,.pas)");
    cursor_to("Makefile");
    keys({KC_SHIFT_F1});
    EXPECT_EQ(line(24), "No user external defined for this key and extension (1084,)");
}

// ---------------------------------------------------------------- hostile names

const char *const hostile_names[] = {
    "$(touch pwned).txt", "it's.txt", "a b.txt", "`touch pwned`.txt", "semi;colon&amp.txt",
    "new\nline.txt",      "-rf.txt",  "100%.txt",
};

// Sends each name along four routes: a key binding, the Enter binding, the user menu and the typed
// command line. The bindings put a different word before the name, so output left by an earlier
// route cannot pass for the current one.
TEST_F(Tools, HostileNamesReachExternalsMenuAndCommandLineAsOneWord)
{
    ux("Show,F3,.txt.," + printargs + " out %f");
    ux("Enter,ENTER,.txt.," + printargs + " out enter %f");
    ux("mshow,menu,.," + printargs + " out menu %f");
    for (const char *name : hostile_names) {
        file(name, 1);
        read_list();
        cursor_to(name);
        // A name that looks like an option comes as "./NAME".
        std::string arg = std::string(name[0] == '-' ? "./" : "") + name;
        keys({KC_F3});
        // The leading count is what proves one word: "a b.txt" split by the shell would give
        // "2\na\nb.txt\n". The name with a newline fills two lines of output, but its count is
        // still 1.
        EXPECT_EQ(out(), "1\n" + arg + "\n") << name;
        keys({KC_ENTER});
        EXPECT_EQ(out(), "2\nenter\n" + arg + "\n") << name;
        // The menu row for "mshow" is picked by its first letter, and that letter has to be queued
        // before 'u' opens the menu.
        push_keys({'m'});
        keys({'u'});
        EXPECT_EQ(out(), "2\nmenu\n" + arg + "\n") << name;
        // Here %f is typed at the prompt and not read from a binding, so this checks the same
        // replacement on the command line.
        push_text((printargs + " out line %f").c_str());
        push_keys({KC_ENTER});
        keys({'/'});
        EXPECT_EQ(out(), "2\nline\n" + arg + "\n") << name;
        fs::remove(dir + "/" + name);
    }
    // Two of the names hold "touch pwned" as a command substitution, one with $( ) and one with
    // backquotes. Had a shell expanded either, this file would be there.
    EXPECT_FALSE(fs::exists(dir + "/pwned"));
}

// Enter runs a binding for the file; "+" on the same file views it.
TEST_F(Tools, EnterBindingOnlyForEnter)
{
    ux("Enter,ENTER,.txt.,touch ran-enter");
    file("a.txt", 1);
    subdir("sub");
    read_list();
    cursor_to("a.txt");
    push_keys({'q'}); // "+" views the file, and q leaves the viewer
    keys({'+'});
    // An empty queue shows that the viewer opened and took the q; without a viewer the key would
    // still be waiting.
    EXPECT_EQ(screen().keys_left(), 0u);
    EXPECT_FALSE(fs::exists(dir + "/ran-enter"));
    keys({KC_ENTER});
    EXPECT_TRUE(fs::exists(dir + "/ran-enter"));
    // The binding covers .txt, so on a directory Enter still changes into it.
    cursor_to("sub");
    keys({KC_ENTER});
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/sub/");
}

// ---------------------------------------------------------------- user menu

TEST_F(Tools, UserMenuRowsAndWholeCommands)
{
    file("a", 1);
    read_list();
    keys({'u'});
    EXPECT_EQ(line(24), "No menu user externals defined...");

    // The first letter of the label becomes the key and the rest follows after a blank, so
    // "mcount" shows as "M count". The word "menu" counts in any letter case, and the entry is
    // offered although the current file "a" does not have the extension .c.
    ux("mcount,MENU,.c.," + printargs + " out a,b");
    // Bound to a key and not to the menu, so it gets no row: "M count" and "L ist" stand directly
    // below each other although this line lies between them.
    ux("Key,F2,..," + printargs + " out a,b");
    ux("list,Menu,.,true");
    // No key is queued, so the menu is drawn and then the wait for a key throws, leaving its rows
    // on the console to be read.
    EXPECT_THROW(keys({'u'}), MemoryKeysEmpty);
    std::string row5 = screen_row(5), row6 = screen_row(6), row7 = screen_row(7);
    EXPECT_NE(row5.find("User menu (externals) "), std::string::npos) << row5;
    EXPECT_NE(row6.find("M count"), std::string::npos) << row6;
    EXPECT_NE(row7.find("L ist"), std::string::npos) << row7;
    push_keys({KC_ESC});
    keys({'u'});
    EXPECT_FALSE(fs::exists(dir + "/out")); // Escape runs nothing

    push_keys({'m'});
    keys({'u'});
    EXPECT_EQ(out(), "1\na,b\n"); // the whole rest of the line, commas too
    keys({KC_F2});
    EXPECT_EQ(out(), "1\na\n");   // a key binding stops at its first comma
}

// ---------------------------------------------------------------- bookmarks

TEST_F(Tools, BookmarksAndTheirMenu)
{
    subdir("one");
    path_bookmarks[1].assign((dir + "/one").c_str());
    keys({KC_ALT_1});
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/one/");
    keys({KC_ALT_0});
    EXPECT_STREQ(work_path.c_text(), "/");
    // Going back first matters: Alt-0 has just led to "/", and without this step the check after
    // Alt-5 would pass even if that key did nothing.
    change_dir(dir.c_str());
    keys({KC_ALT_5}); // not set
    EXPECT_STREQ(work_path.c_text(), "/");

    change_dir(dir.c_str());
    // 'p' picks the preset directories in the tools menu and '1' picks the row in the bookmarks
    // menu that it opens.
    push_keys({'p', '1'});
    keys({'t'});
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/one/");

    // With -1 the function shows the menu of bookmarks and waits there, instead of going to a
    // numbered one.
    EXPECT_THROW(bookmark_go(-1), MemoryKeysEmpty);
    // Pads the path to 60 columns, so with "1 " in front the text has 62 and ellipsize(60) must
    // shorten it. For a directory name of 20 characters that is 2 + 20 + 4 + 36 = 62.
    std::string shown = "1 " + dir + "/one" + std::string(60 - dir.size() - 4, ' ');
    String want = shown.c_str();
    want.ellipsize(60);
    EXPECT_NE(screen_row(6).find(want.c_text()), std::string::npos) << screen_row(6);
    EXPECT_NE(std::string(want.c_text()).find("..."), std::string::npos);
    EXPECT_NE(screen_row(5).find("Path bookmarks"), std::string::npos);
    // Bookmark 1 is on row 6, so 9 is on row 14. Its path is blank but is shortened in the same
    // way: 28 characters, the 9 and 27 blanks, come before the dots.
    EXPECT_NE(screen_row(14).find("9" + std::string(27, ' ') + "..."), std::string::npos)
        << screen_row(14);
    push_keys({KC_ESC});
    bookmark_go(-1);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/one/"); // Escape stays
}

// ---------------------------------------------------------------- tools menu

TEST_F(Tools, MakeDirectoriesSplitAtSpaces)
{
    read_list();
    push_keys({'t'});
    // Split at the spaces, this gives "a", "b/c", "d", "$(touch" and "pwned)". The last keeps its
    // bracket, so a plain "pwned" could come only from a shell. "b/c" also needs its parent "b" to
    // be made.
    push_text("a b/c d $(touch pwned)");
    push_keys({KC_ENTER});
    keys({'t'});
    for (const char *d : {"a", "b", "b/c", "d", "$(touch"})
        EXPECT_TRUE(fs::is_directory(dir + "/" + d)) << d;
    EXPECT_FALSE(fs::exists(dir + "/pwned"));
    EXPECT_EQ(line(24), "MKDIR: ok.");
    EXPECT_EQ(files_count, 0); // read again only at the next rescan
}

TEST_F(Tools, MakeDirectoryFailuresWaitForAKey)
{
    // A regular file cannot be a parent directory, so making "plain/x" has to fail.
    file("plain", 1);
    read_list();
    push_keys({'t'});
    push_text("plain/x ok");
    push_keys({KC_ENTER});
    EXPECT_THROW(keys({'t'}), MemoryKeysEmpty); // waits at the failure
    EXPECT_EQ(line(24), "Cannot create directory:");
    EXPECT_EQ(line(25), "plain/x");
}

TEST_F(Tools, EscapeAtTheMakeDirectoryPromptEndsTheTools)
{
    read_list();
    push_keys({'t', KC_ESC});
    keys({'t'});
    EXPECT_EQ(screen().keys_left(), 0u);
    // A directory iterator equals the default-made end iterator only when there is nothing to
    // list, so this says that no directory was made.
    EXPECT_EQ(fs::directory_iterator(dir), fs::directory_iterator());
}

TEST_F(Tools, RealPathAndChdirToIt)
{
    subdir("real");
    fs::create_directory_symlink(dir + "/real", dir + "/alias");
    read_list();
    cursor_to("alias");
    // Resolved through canonical because the test directory itself may lie behind a symbolic link;
    // the expected text must be resolved as fully as the shown one.
    std::string real = fs::canonical(dir + "/real").string();
    push_keys({'r'});
    keys({'t'});
    EXPECT_EQ(line(24), real);
    push_keys({'d'});
    keys({'t'});
    EXPECT_EQ(std::string(work_path.c_text()), real + "/");
}

// ---------------------------------------------------------------- incremental search

class Search : public Tools {
protected:
    void SetUp() override
    {
        Tools::SetUp();
        if (HasFatalFailure())
            return;
        // Three names begin with "re" in mixed letter case, so a search for it has to ignore case
        // and Tab has several places to go. Two names end in ".c" for the wildcard search.
        for (const char *n : {"alpha", "Beta.c", "Record", "readme", "rest.h", "zeta.c"})
            file(n, 1);
        read_list();
    }

    // The first entry at or after from (round past the end) whose name
    // begins with the prefix, letter case ignored.
    std::string first_from(int from, const std::string &prefix)
    {
        // Works out the expected entry from the list as it is sorted, so the tests need not know
        // the order. With 6 entries and from = 5 it looks at 5, 0, 1, 2, 3, 4. An empty list skips
        // the loop, and with it the division by zero.
        for (int n = 0; n < files_count; n++) {
            std::string name = files_list[(from + n) % files_count]->name();
            if (strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0)
                return name;
        }
        return "";
    }

    int index_of(const char *name)
    {
        for (int i = 0; i < files_count; i++)
            if (std::string(files_list[i]->name()) == name)
                return i;
        return -1;
    }

    // S, then the keys; the Down key that ends the search must not move.
    void search(std::initializer_list<int> list)
    {
        push_keys(list);
        // The search ends on this key and drops it. Were it passed on, the cursor would stand one
        // entry lower and the callers' checks would fail.
        push_keys({KC_DOWN});
        keys({'s'});
    }
};

TEST_F(Search, TypedPrefixFromTheCursorRoundThePastTheEnd)
{
    cursor_to("zeta.c");
    int from = file_list_index.pos;
    // No key to end the search is queued, so the exception leaves the prompt, the pattern and the
    // counter on the screen for the checks.
    push_keys({'r', 'e'});
    EXPECT_THROW(keys({'s'}), MemoryKeysEmpty);
    std::string want = first_from(from, "re");
    EXPECT_STREQ(current(), want.c_str());
    EXPECT_EQ(line(24), "Enter search pattern: ( use TAB to advance )");
    EXPECT_EQ(line(25), "re");
    String counter;
    // The position is shown from 1 while pos counts from 0. The text is 5 + 4 + 5 + 1 = 15
    // characters wide and fills columns 66 to 80.
    counter.format("%5d of %5d ", file_list_index.pos + 1, files_count);
    EXPECT_EQ(screen_text(66, 3, 15), counter.c_text());
}

TEST_F(Search, TabAdvancesBackspaceWidensOtherKeysEnd)
{
    cursor_to("alpha");
    search({'r', 'e', KC_TAB});
    // Typing "re" stops at the first match at or after alpha; Tab then looks from the entry after
    // that one, hence first + 1 below.
    int first = index_of(first_from(index_of("alpha"), "re").c_str());
    EXPECT_STREQ(current(), first_from(first + 1, "re").c_str());
    EXPECT_EQ(screen_row(24), std::string(80, ' ')); // both lines cleared
    EXPECT_EQ(screen_row(25), std::string(80, ' '));

    cursor_to("alpha");
    // "rec" reaches Record. Backspace widens the pattern to "re", which Record still matches, so
    // the cursor stays there and Tab goes on from the entry after it.
    search({'r', 'e', 'c', KC_BACKSPACE, KC_TAB});
    EXPECT_STREQ(current(), first_from(index_of("Record") + 1, "re").c_str());

    cursor_to("alpha");
    // The wildcard checks below name fixed entries, so they depend on this order: Beta.c must be
    // the first .c file met from alpha.
    ASSERT_EQ(index_of("alpha"), 0);
    ASSERT_EQ(index_of("Beta.c"), 1);
    search({'*', '.', 'c'});
    EXPECT_STREQ(current(), "Beta.c");
    // The cursor is still on Beta.c, and a search begins with the current entry, so it takes Tab
    // to get on to zeta.c.
    search({'*', '.', 'c', KC_TAB});
    EXPECT_STREQ(current(), "zeta.c");

    cursor_to("alpha");
    search({'q'}); // no match: the cursor stays
    EXPECT_STREQ(current(), "alpha");
    // Backspace on an empty pattern neither moves the cursor nor ends the search; the Down after
    // it is still taken as the ending key.
    search({KC_BACKSPACE, KC_BACKSPACE});
    EXPECT_STREQ(current(), "alpha");
}

TEST_F(Search, KeyOutsideTheClassActsOnNothing)
{
    subdir("dir");
    read_list();
    cursor_to("dir");
    // 'd' finds "dir" and Enter ends the search. If Enter were also acted on, the directory would
    // open and work_path would end in "/dir/".
    push_keys({'d', KC_ENTER});
    keys({'s'});
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/"); // Enter did not open it
    EXPECT_STREQ(current(), "dir");
    EXPECT_EQ(screen().keys_left(), 0u);
}

TEST_F(Search, EmptyListHasNoMatch)
{
    clear_files_list();
    file_list_index.go(0);
    // Both the letter and Tab look for a match while the count of files is 0; Escape then ends the
    // search.
    push_keys({'a', KC_TAB, KC_ESC});
    keys({'s'});
    EXPECT_EQ(files_count, 0);
}

TEST_F(Tools, KeyKOnlyShowsItsMessage)
{
    file("a", 1);
    read_list();
    keys({'k'});
    EXPECT_EQ(line(24), "FIXME: not implemented yet");
    EXPECT_EQ(files_count, 1);
}

} // namespace

namespace {

// The tools menu over the list: its title row and six rows, the first one
// current.
TEST_F(Tools, ToolsMenuScreen)
{
    file("a", 1);
    read_list();
    EXPECT_THROW(keys({'t'}), MemoryKeysEmpty);
    const char *rows[] = {
        "   Tools                ", "  R Real path           ", "  D ChDir to Real path  ",
        "  T Make directory      ", "  P Preset dirs menu    ", "  A Rename tools...     ",
        "  C Classify files      ",
    };
    // One colour for the title, one for the current row and one for the five others.
    const int attrs[] = {0x5F, 0x2F, 0x70, 0x70, 0x70, 0x70, 0x70};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(screen_text(50, 5 + i, 24), rows[i]) << i;
        // A run gives a single value only when its cells agree, so this checks all 24 columns of
        // the row at once.
        EXPECT_EQ(screen_attr_run(50, 5 + i, 24), attrs[i]) << i;
    }
    EXPECT_EQ(screen_attr_run(50, 12, 24), 0x07); // nothing below the last row
}

} // namespace
