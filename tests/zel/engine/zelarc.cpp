// Archives: the listing parser, the archive as the list's source, entering
// and leaving archives through the key loop, viewing, running an external
// on and extracting members, with the shipped rx_auto on real archives and
// with small stand-in scripts where the arguments are the point.
#include "file_list.h"
#include "fixture.h"

#include "zel.h"
#include "zelarc.h"
#include "zelarcui.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zelreport.h"
#include "zeluti.h"
#include "zelview.h"

#include "clusters.h"
#include "dkstring.h"
#include "platform.h"
#include "scroll.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- the parser

struct Parsed {
    std::vector<std::string> rows; // "name size" with "/" after a directory
};

// The listing calls this for each member it accepts, with the Parsed that parse() handed over as
// context. Returning false lets the reading go on, as the cases with two members need.
bool collect(const ArchiveMember &m, void *context)
{
    auto *p = static_cast<Parsed *>(context);
    // The name comes without its slash and dir tells the kind, so "NAME:dir/" gives the row "dir/
    // 0".
    p->rows.push_back(m.name + (m.dir ? "/" : "") + " " + std::to_string(m.size));
    return false;
}

std::string parse(const std::string &text)
{
    Parsed p;
    ArchiveListing listing(collect, &p);
    // The stream is opened for reading only, so the const_cast leads to no write. The length comes
    // from the string, so NUL bytes inside the text are read like others.
    FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    listing.read(f);
    std::fclose(f);
    std::string out;
    for (const auto &r : p.rows)
        out += r + ";";
    return out;
}

// A record counts once its empty line arrives, so a last one without it is dropped. A SIZE that
// came without a NAME is forgotten at the empty line and does not pass to the next record: c gets
// 0, not 7.
TEST(ArchiveListing, Records)
{
    // A size is read up to the first character that is no digit: 12abc gives 12, while -4 and a
    // number too large to hold give 0. Names that are absolute or have ".." as a part are dropped;
    // "ok.." stays, since its dots belong to a longer part.
    const struct {
        const char *text;
        const char *members;
    } cases[] = {
        {"NAME:a.txt\nSIZE:12\n\n", "a.txt 12;"},
        {"NAME:a.txt\nSIZE:12\n\nNAME:b\nSIZE:3\n", "a.txt 12;"},   // no final empty line
        {"NAME:a.txt\nSIZE:12\n\nNAME:b\nSIZE:3", "a.txt 12;"},     // nor a line feed
        {"SIZE:7\n\nNAME:c\n\n", "c 0;"},                            // SIZE without NAME
        {"NAME:dir/\n\n", "dir/ 0;"},                                // a directory member
        {"NAME:dir/\nSIZE:4096\n\n", "dir/ 4096;"},
        {"NAME:x\r\nSIZE:5\r\n\r\n", "x 5;"},                        // CR LF line ends
        {"garbage\nNAME:a\nwhatever: 3\nSIZE:9\n\n", "a 9;"},      // other lines ignored
        {"NAME:a\nNAME:b\n\n", "b 0;"},                              // the last name wins
        {"NAME:big\nSIZE:5000000000\n\n", "big 5000000000;"},        // past 32 bits
        {"NAME:n\nSIZE:-4\n\nNAME:m\nSIZE:12abc\n\n", "n 0;m 12;"},
        {"NAME:n\nSIZE:99999999999999999999999\n\n", "n 0;"},
        {"NAME:sp ace 'q' %d \"x\"\n\n", "sp ace 'q' %d \"x\" 0;"},
        {"NAME:../up\n\nNAME:/etc/x\n\nNAME:a/../../b\n\nNAME:ok..\n\n", "ok.. 0;"},
        {"NAME:\n\nNAME:/\n\n", ""},
        {"\n\n\n", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse(c.text), c.members) << c.text;
}

// The s suffix makes strings of the full length; as plain literals these texts would end at their
// first NUL.
TEST(ArchiveListing, NulBytes)
{
    using namespace std::string_literals;
    // A line holding a NUL names nothing; one starting with it must not
    // be taken for an empty line either.
    EXPECT_EQ(parse("NAME:a\0b\n\nNAME:c\n\n"s), "c 0;");
    // Taken as a C string, the middle line would look empty and close the record too early, as "d
    // 0". The size of 2 shows that it was passed over.
    EXPECT_EQ(parse("NAME:d\n\0\nSIZE:2\n\n"s), "d 2;");
    EXPECT_EQ(parse("NAME:a\0\nSIZE:1\n\n"s), "") << "the lines stay apart";
    EXPECT_EQ(parse("\0\0\xf7\0tail\nS\0\xf7\0tail\nSIZE:3"s), "");
}

TEST(ArchiveListing, LongNamesStayWhole)
{
    // A name longer than any read buffer: the rest of it must not become a
    // line of its own (here one that would read as a record).
    std::string name(5000, 'n');
    name += "NAME:fake";
    EXPECT_EQ(parse("NAME:" + name + "\nSIZE:1\n\n"), name + " 1;");
}

// ---------------------------------------------------------------- the fixture

std::string rx_auto()
{
    // The path holds a "/", so the lookup tested below takes it as it stands and PATH has no say
    // in which script runs.
    return ZEL_SOURCE_DIR "/scripts/rx_auto";
}

// Runs in the current directory of the process, so the callers enter their directory in the
// command or name it by its full path.
int sh(const std::string &command)
{
    return std::system(command.c_str());
}

std::string q(const std::string &s)
{
    return plat_shell_quote(s.c_str());
}

// The script beside the program comes before the one on PATH; a name with
// a "/" is taken as it is.
TEST(ArchiveScript, BesideTheProgramFirstThenOnThePath)
{
    ScratchDir scratch("zel-arc-find-");
    ASSERT_TRUE(scratch.made());
    std::string d = scratch.path();
    EnvGuard path_guard("PATH");
    plat_set_env("PATH", (d + "/path").c_str());
    // mkdir makes one level at a time, so /dirs has to come before /dirs/rx_auto. The latter is a
    // directory with the script's name.
    for (const char *sub : {"/prog", "/path", "/plain", "/dirs", "/dirs/rx_auto", "/none"})
        ASSERT_EQ(plat_mkdir((d + sub).c_str(), 0755), 0);
    for (const char *f : {"/prog/rx_auto", "/path/rx_auto", "/plain/rx_auto", "/other"})
        write_file(d + f, "#!/bin/sh\n");
    // /plain/rx_auto is left out on purpose: it exists but may not be run, and the search has to
    // go on to the next place.
    for (const char *f : {"/prog/rx_auto", "/path/rx_auto", "/other"})
        ASSERT_EQ(plat_chmod((d + f).c_str(), 0755), 0);
    const struct {
        std::string script, program_dir, path, found; // found empty: ENOENT
    } cases[] = {
        {"rx_auto", d + "/prog", d + "/path", d + "/prog/rx_auto"},
        {"rx_auto", d + "/none", d + "/path", d + "/path/rx_auto"},
        {"rx_auto", d + "/plain", d + "/path", d + "/path/rx_auto"}, // may not be run
        {"rx_auto", d + "/dirs", d + "/path", d + "/path/rx_auto"},  // a directory
        {"rx_auto", "", d + "/path", d + "/path/rx_auto"},
        {"rx_auto", d + "/prog", d + "/none", d + "/prog/rx_auto"},
        {"rx_auto", d + "/none", d + "/none", ""},
        {d + "/other", d + "/prog", d + "/path", d + "/other"},
        {d + "/missing", d + "/prog", d + "/path", ""},
        {d + "/plain/rx_auto", d + "/prog", d + "/path", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script + " beside " + c.program_dir + " PATH=" + c.path);
        plat_set_env("PATH", c.path.c_str());
        std::string out;
        // The result is an errno value or 0. out is compared on success only, so the test asks
        // nothing of its content after a failure.
        int r = find_archive_script(c.script, c.program_dir, out);
        EXPECT_EQ(r, c.found.empty() ? ENOENT : 0);
        EXPECT_EQ(r == 0 ? out : "", c.found);
    }
}

// The tests work on the program's global state: the file list, the work path, the masks and the
// archive mode. Keys go through the real key loop. TMPDIR lies inside the test's own directory, so
// temporary files left behind can be seen with temp_left().
class ArchiveTest : public FileListTest {
protected:
    std::string tmp; // TMPDIR of the test: every temporary name lands here
    EnvGuard tmpdir{"TMPDIR"};
    EnvGuard temp_list{"RX_TEMP_LIST"};

    void SetUp() override
    {
        FileListTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so it has to be asked
        // for here before dir is built upon.
        if (HasFatalFailure())
            return;
        tmp = dir + "/tmp";
        ASSERT_EQ(plat_mkdir(tmp.c_str(), 0700), 0);
        plat_set_env("TMPDIR", tmp.c_str());
        // With these two gone, TMPDIR alone can decide where temporary names go.
        plat_unset_env("TEMP");
        plat_unset_env("TMP");
        plat_unset_env("RX_TEMP_LIST");
        ASSERT_EQ(plat_chdir(dir.c_str()), 0);
        // work_path ends in "/" while plat_getcwd gives no closing slash, which is why the tests
        // compare cwd + "/" with it.
        work_path.assign((dir + "/").c_str());
        startup_path.assign(work_path);
        archive_masks.append("*.tar");
        // One mask is in upper case, so that a file named .tgz checks matching without regard to
        // case.
        archive_masks.append("*.TGZ");
        archive_script = rx_auto();
        // Members go to this function in place of the real viewer, so a test can see what would be
        // shown without feeding keys to a viewer.
        archive_viewer = record_view;
        // The vector is static, because record_view is a plain function with no fixture object at
        // hand. It would otherwise carry views over from the test before.
        viewed.clear();
        file_list_index.smooth = 1;
    }

    void TearDown() override
    {
        // A test may end, or fail, inside an archive. The mode is global, so it has to be left
        // before the base fixture is torn down.
        archive_leave();
        FileListTest::TearDown();
    }

    // The tree src/ of the archives: a directory, a file inside, a file
    // whose name a shell would split, and a plain file.
    void make_tree()
    {
        ASSERT_EQ(sh("cd " + q(dir) + " && mkdir -p src/docs/deep && printf 'inner' > src/docs/in.txt"
                     " && printf 'deep!' > src/docs/deep/d.txt && printf 'top' > src/top.txt"
                     " && printf 'odd' > \"src/sp ace 'q' %x.txt\""),
                  0);
    }

    void make_tar(const char *name, const char *flags = "-cf")
    {
        make_tree();
        ASSERT_EQ(sh("cd " + q(dir + "/src") + " && tar " + flags + " ../" + name + " *"), 0);
        // With the tree gone, the members can be seen only through the archive, and the lists of
        // the directory stay short: "tmp/ a.tar z.txt ".
        ASSERT_EQ(sh("rm -rf " + q(dir + "/src")), 0);
    }

    // A stand-in for the script: body runs with the arguments.
    void fake_script(const std::string &body)
    {
        // For extraction the body finds "x" in $1, the archive in $2 and the member in $3; for a
        // listing $1 is "v" or "V".
        std::string path = dir + "/fake_rx";
        write_file(path, "#!/bin/sh\n" + body + "\n");
        ASSERT_EQ(plat_chmod(path.c_str(), 0755), 0);
        archive_script = path;
    }

    std::string names()
    {
        // Entries come in list order, each followed by a blank, with a "/" after directories. One
        // comparison thus checks the order, the kinds and the number of entries.
        std::string s;
        for (int i = 0; i < files_count; i++)
            s += std::string(files_list[i]->name()) + (files_list[i]->_is_dir ? "/ " : " ");
        return s;
    }

    const char *current() { return files_list[file_list_index.pos]->name(); }

    void cursor_on(const char *name)
    {
        for (int i = 0; i < files_count; i++)
            if (std::string(files_list[i]->name()) == name)
                file_list_index.go(i);
        // Without a match the cursor stays where it was, and this stops the helper with the name
        // it found there.
        ASSERT_STREQ(current(), name);
    }

    // Feeds the list's own keys one by one and returns 0 as soon as handle_key does. Keys for a
    // question that such a key opens are read elsewhere, so they have to be queued with push_keys
    // or push_text before this call.
    int keys(std::initializer_list<int> list)
    {
        for (int k : list) {
            redraw_pending();
            if (handle_key(k) == 0)
                return 0;
        }
        // The last key's effect is drawn too, so that screen_row() can be checked right after the
        // call.
        redraw_pending();
        return 1;
    }

    // What is left in the test's TMPDIR.
    std::string temp_left()
    {
        // One name to a line. Tests compare the place of the first line feed with the last
        // position, which holds for at most one entry: "ab\n" has it at 2 with a size of 3, and
        // for empty text both sides are npos.
        std::string out;
        plat_read_command(("cd " + q(tmp) + " && ls -A").c_str(), out);
        return out;
    }

    static std::vector<std::string> viewed; // "path=contents" at the time of viewing
    static void record_view(const char *path)
    {
        // The file is read at once, since the extracted copy is removed after the view. The
        // directory's name differs from run to run, so a path with /tmp/ in it is noted as "temp".
        std::string cwd;
        plat_getcwd(cwd);
        viewed.push_back(std::string(path) + "=" + read_file(path) + "@" +
                         (cwd.find("/tmp/") != std::string::npos ? "temp" : cwd));
    }
};

std::vector<std::string> ArchiveTest::viewed;

// ---------------------------------------------------------------- entering and leaving

TEST_F(ArchiveTest, EnterGoDownAndComeBackToTheArchive)
{
    make_tar("a.tar");
    // With an entry before the archive and one after it, finding the cursor on a.tar at the end
    // cannot be chance.
    file("z.txt", 1);
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    ASSERT_EQ(work_mode, WM_ARCHIVE);
    EXPECT_EQ(archive_name, "a.tar");
    EXPECT_EQ(names(), "docs/ sp ace 'q' %x.txt top.txt ");
    EXPECT_EQ(screen_row(24).substr(0, 61), "ARCHIVE mode activated. ( some keys/commands are disabled! ) ");
    // Copied while the archive is open, so that the file can still be looked for after leaving.
    std::string list_file = archive_list_file.c_text();
    const char *env = std::getenv("RX_TEMP_LIST");
    ASSERT_TRUE(env);
    EXPECT_EQ(list_file, env);
    EXPECT_EQ(list_file.rfind(tmp + "/", 0), 0u);
    EXPECT_EQ(list_file.substr(list_file.size() - 4), ".zel");
    EXPECT_TRUE(plat_exists(list_file.c_str())) << "the script keeps its index there";

    cursor_on("docs");
    keys({KC_ENTER});
    EXPECT_EQ(archive_path, "docs/");
    EXPECT_EQ(names(), "deep/ in.txt ");
    // Entry 0 is deep, entry 1 is in.txt, and "inner" has five bytes.
    EXPECT_EQ(files_list[1]->_size, 5);
    cursor_on("deep");
    // "+" enters a directory as Enter does, and "-" goes up as Backspace does; the test takes each
    // way once.
    keys({'+'});
    EXPECT_EQ(archive_path, "docs/deep/");
    EXPECT_EQ(names(), "d.txt ");

    keys({KC_BACKSPACE});
    EXPECT_EQ(archive_path, "docs/");
    // Going up puts the cursor on the directory just left, not at the top of the list.
    EXPECT_STREQ(current(), "deep");
    keys({'-'});
    EXPECT_EQ(archive_path, "");
    EXPECT_STREQ(current(), "docs");

    // At the archive's top level a further step up leaves the archive itself.
    keys({KC_BACKSPACE});
    EXPECT_EQ(work_mode, WM_NORMAL);
    EXPECT_EQ(archive_name, "");
    EXPECT_EQ(names(), "tmp/ a.tar z.txt ");
    EXPECT_STREQ(current(), "a.tar");
    EXPECT_FALSE(plat_exists(list_file.c_str()));
    // The variable goes together with the file, or later runs of the script would be pointed at an
    // index that is gone.
    EXPECT_EQ(std::getenv("RX_TEMP_LIST"), nullptr);
    EXPECT_EQ(temp_left(), "");
}

TEST_F(ArchiveTest, MasksMatchWithoutCaseAndOtherFilesAreNotArchives)
{
    // B.tgz meets the mask "*.TGZ". c.tar.txt holds ".tar" only in its middle, so "*.tar" must not
    // match it.
    make_tar("B.tgz", "-czf");
    file("c.tar.txt", 3);
    rescan_files(0);
    cursor_on("c.tar.txt");
    push_keys({'q'}); // Enter views a file that is no archive; q leaves the viewer
    keys({KC_ENTER});
    EXPECT_EQ(work_mode, WM_NORMAL);
    cursor_on("B.tgz");
    keys({KC_ENTER});
    EXPECT_EQ(work_mode, WM_ARCHIVE);
    EXPECT_EQ(names(), "docs/ sp ace 'q' %x.txt top.txt ");
}

TEST_F(ArchiveTest, ChangingDirectoryLeavesTheArchive)
{
    make_tar("a.tar");
    subdir("other");
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    ASSERT_EQ(work_mode, WM_ARCHIVE);
    std::string list_file = archive_list_file.c_text();
    // other lies in the work path and not in the archive, so the name has to be looked up there
    // even while members are shown.
    ASSERT_EQ(change_dir("other"), 0);
    EXPECT_EQ(work_mode, WM_NORMAL);
    EXPECT_EQ(archive_name, "");
    EXPECT_FALSE(plat_exists(list_file.c_str()));
    EXPECT_EQ(temp_left(), "");
}

// A damaged archive, a file that is none, a script that cannot start: the
// archive is entered with an empty list, and going up comes back to it.
TEST_F(ArchiveTest, UnreadableArchiveIsEnteredEmpty)
{
    make_tar("good.TGZ", "-czf");
    // bad.tar is the first 60 bytes of a gzip file and junk.tar is plain text. Both carry a suffix
    // that the masks accept, so the script is what turns them down.
    ASSERT_EQ(sh("cd " + q(dir) + " && head -c 60 good.TGZ > bad.tar && echo text > junk.tar"), 0);
    const struct {
        const char *name;
        bool script;
        const char *message;
    } cases[] = {{"bad.tar", true, "Archive cannot be recognized or cannot be read "},
                 {"junk.tar", true, "Archive cannot be recognized or cannot be read "},
                 {"good.TGZ", false, "rx_auto not found "}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Enter, because entering the archive runs the script at once. Each round ends
        // in normal mode, so the next can start from the directory's list.
        archive_script = c.script ? rx_auto() : dir + "/no_such_script";
        rescan_files(0);
        cursor_on(c.name);
        keys({KC_ENTER});
        EXPECT_EQ(work_mode, WM_ARCHIVE);
        EXPECT_EQ(archive_name, c.name);
        EXPECT_EQ(files_count, 0);
        EXPECT_EQ(screen_text(30, 10, 24), " *** No files found *** ");
        EXPECT_EQ(screen_row(24).substr(0, 61), "ARCHIVE mode activated. ( some keys/commands are disabled! ) ");
        // The messages end in a blank that is compared too, so a longer word on the screen would
        // not pass.
        EXPECT_EQ(screen_row(25).substr(0, std::strlen(c.message)), c.message);
        // The list is empty here, so there is no entry under the cursor when this key is handled.
        keys({KC_BACKSPACE});
        EXPECT_EQ(work_mode, WM_NORMAL);
        EXPECT_EQ(names(), "tmp/ bad.tar good.TGZ junk.tar ");
        EXPECT_STREQ(current(), c.name);
        EXPECT_EQ(temp_left(), "");
    }
}

TEST_F(ArchiveTest, WhatAFailingScriptListedIsKept)
{
    file("a.tar", 10);
    // "one" is a finished record and stays although the script ends with 3. "two" lacks its empty
    // line, so the parser drops it.
    fake_script("printf 'NAME:one\\nSIZE:1\\n\\nNAME:two\\n'; exit 3");
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    EXPECT_EQ(work_mode, WM_ARCHIVE);
    EXPECT_EQ(names(), "one ");
    EXPECT_EQ(screen_row(25).substr(0, 47), "Archive cannot be recognized or cannot be read ");
}

TEST_F(ArchiveTest, ListingArgumentsAndTheRecursiveRead)
{
    file("x 'y' %z.tar", 10);
    std::string log = dir + "/args";
    // Each run adds one line to the log, with every argument in brackets; a name split by a shell
    // would show as several brackets. The listing printed is the same whatever was asked for.
    fake_script("for a in \"$@\"; do printf '[%s]' \"$a\"; done >> " + q(log) +
                "; echo >> " + q(log) +
                "; printf 'NAME:sub/\\n\\nNAME:sub/f\\nSIZE:4\\n\\nNAME:g\\nSIZE:2\\n\\n'");
    rescan_files(0);
    cursor_on("x 'y' %z.tar");
    keys({KC_ENTER});
    cursor_on("sub");
    keys({KC_ENTER, KC_CTRL_R});
    // The top level is asked for with two arguments, a lower one with its path and closing slash
    // as the third. Ctrl+R sends "V" without a level, although it was pressed inside sub/.
    EXPECT_EQ(read_file(log), "[v][x 'y' %z.tar]\n"
                              "[v][x 'y' %z.tar][sub/]\n"
                              "[V][x 'y' %z.tar]\n");
    // The recursive read returns to the archive's root, and members below it carry their path, as
    // in sub/f.
    EXPECT_EQ(archive_path, "");
    EXPECT_EQ(names(), "sub/ g sub/f ");
}

// ---------------------------------------------------------------- the keys inside

TEST_F(ArchiveTest, DirectoryKeysDoNothingInside)
{
    make_tar("a.tar");
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    ASSERT_EQ(work_mode, WM_ARCHIVE);
    cursor_on("top.txt");
    opt.last_target[1][0] = 0;
    // Erase, move, link, edit, the tab menu: none of them may touch the
    // work path, whose files are not the members shown.
    keys({'e', KC_ALT_E, 'm', KC_ALT_M, 'l', 'i', KC_TAB, '~'});
    // Nothing was queued for a question, so a key that had asked one would have ended the test
    // with MemoryKeysEmpty before this line.
    EXPECT_EQ(work_mode, WM_ARCHIVE);
    EXPECT_EQ(archive_name, "a.tar");
    EXPECT_TRUE(plat_exists((dir + "/a.tar").c_str()));
    EXPECT_EQ(names(), "docs/ sp ace 'q' %x.txt top.txt ");
}

TEST_F(ArchiveTest, ViewingAMemberAndCleaningUp)
{
    make_tar("a.tar");
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    cursor_on("docs");
    keys({KC_ENTER});
    cursor_on("in.txt");
    keys({KC_ENTER});
    ASSERT_EQ(viewed.size(), 1u);
    // The member lands under the temporary directory with its own path, and the viewer gets that
    // path relative to it.
    EXPECT_EQ(viewed[0], "docs/in.txt=inner@temp");
    std::string cwd;
    plat_getcwd(cwd);
    // Viewing moves into the temporary directory. The way back matters because a listing passes
    // the archive's bare name, which is found only from the work path.
    EXPECT_EQ(cwd + "/", work_path.c_text());
    // Only the list file's own directory is left while inside.
    EXPECT_EQ(temp_left().find('\n'), temp_left().size() - 1);
    // The first step goes from docs/ to the top level, the second out of the archive.
    keys({KC_BACKSPACE, KC_BACKSPACE});
    EXPECT_EQ(temp_left(), "");
}

TEST_F(ArchiveTest, MemberNamesReachTheScriptAsOneArgument)
{
    file("a.tar", 1);
    std::string log = dir + "/args";
    // Lists one strange member; extracting writes each argument on a line
    // of its own into the log and the member's text into the member.
    fake_script("case $1 in v) printf 'NAME:it'\"'\"'s \"%%f\" $HOME\\n\\n'; exit 0;; esac\n"
                "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> " + q(log) + "\n"
                "printf 'x' > \"$3\"");
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    // The name holds both kinds of quote, a "%f" that external commands would replace, and a $HOME
    // that a shell would expand. It has to show in the list as it stands.
    ASSERT_EQ(names(), "it's \"%f\" $HOME ");
    // A name with a line feed never comes from a listing line; the entry
    // is put in the list directly.
    std::string nl = "new\nline";
    FileStatus st;
    st.mode = MODE_REG;
    add_entry(nl.c_str(), &st, 0);
    cursor_on(nl.c_str());
    keys({KC_ENTER});
    cursor_on("it's \"%f\" $HOME");
    keys({KC_ENTER});
    std::string full = dir + "/a.tar";
    // Each pair of brackets is one argument, so the line feed sits inside the third one. The
    // archive is given by its full path, since extraction runs in another directory.
    EXPECT_EQ(read_file(log), "[x][" + full + "][new\nline][x][" + full + "][it's \"%f\" $HOME]");
    ASSERT_EQ(viewed.size(), 2u);
    EXPECT_EQ(viewed[1], "it's \"%f\" $HOME=x@temp");
}

TEST_F(ArchiveTest, ExternalCommandOnAMember)
{
    make_tar("a.tar");
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    cursor_on("sp ace 'q' %x.txt");
    std::string out = dir + "/out";
    // %f stands for the extracted file, %F for the member's name, and %% leaves a single percent
    // sign for printf. grep -c prints 1 if the command's directory has /tmp/ in its path. The name
    // with blanks comes out in one pair of brackets, so it was passed as one word.
    archive_run_external(("cat %f > " + q(out) + "; printf '[%%s]' %F >> " + q(out) +
                          "; pwd | grep -c /tmp/ >> " + q(out))
                             .c_str());
    EXPECT_EQ(read_file(out), "odd[sp ace 'q' %x.txt]1\n");
    std::string cwd;
    plat_getcwd(cwd);
    EXPECT_EQ(cwd + "/", work_path.c_text());
    EXPECT_EQ(temp_left().find('\n'), temp_left().size() - 1);
}

TEST_F(ArchiveTest, UserExternalsRunOnTheExtractedMember)
{
    make_tar("a.tar");
    std::string out = dir + "/out";
    // The list is global, so it is emptied before the test and again at its end; a binding left
    // over would change what Enter does in other tests.
    user_externals.destroy_all();
    // The fields are a name, the key, the suffixes between dots, and the command.
    user_externals.append(("Cat,F5,.txt.,cat %f >> " + q(out)).c_str());
    user_externals.append(("Name,ENTER,.txt.,printf '[%%s]' %F >> " + q(out)).c_str());
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    ASSERT_EQ(work_mode, WM_ARCHIVE) << "an Enter binding does not keep an archive shut";
    cursor_on("docs");
    keys({KC_ENTER});
    cursor_on("in.txt");
    keys({KC_F5, KC_ENTER});
    // Both commands append, so the text also shows their order: F5 wrote the contents, then Enter
    // wrote the member's name.
    EXPECT_EQ(read_file(out), "inner[docs/in.txt]");
    EXPECT_TRUE(viewed.empty()) << "Enter ran its binding instead of the viewer";
    keys({'+'});
    EXPECT_EQ(viewed.size(), 1u) << "\"+\" views";
    user_externals.destroy_all();
    EXPECT_EQ(temp_left().find('\n'), temp_left().size() - 1);
}

TEST_F(ArchiveTest, LinkMembersAreNeitherOpenedNorRunOn)
{
    file("a.tar", 1);
    subdir("outdir");
    std::string outside = dir + "/outside.txt";
    write_file(outside, "secret");
    write_file(dir + "/outdir/in.txt", "secret");
    // Extraction as a script that does not guard its target might do it:
    // links out of the temporary directory (which is tmp/zel...), a hard
    // link to a file outside, a link that stays inside, a link directory
    // on the member's way.
    fake_script("case $1 in v) for m in abs rel hard inside sub plain; do printf 'NAME:%s\\n\\n' $m; done;"
                " exit 0;; esac\n"
                "case $3 in abs) ln -s " + q(outside) + " abs;; rel) ln -s ../../outside.txt rel;;"
                " hard) ln " + q(outside) + " hard;; inside) echo in > t && ln -s t inside;;"
                " sub/in.txt) ln -s " + q(dir + "/outdir") + " sub;; plain) echo plain > plain;; esac");
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    ASSERT_EQ(work_mode, WM_ARCHIVE);
    FileStatus st;
    st.mode = MODE_REG;
    // The script lists only top-level names, so this member, whose parent turns out to be a link,
    // is put in by hand.
    add_entry("sub/in.txt", &st, 0);
    // target is the text the message must show: where a symbolic link points, "(hard link)" for a
    // second name of a file, and for sub/in.txt the target of the directory on its way. "inside"
    // is turned down as well, though its target stays in the temporary directory.
    const struct {
        const char *member;
        std::string target;
    } cases[] = {
        {"abs", outside},
        {"rel", "../../outside.txt"},
        {"hard", "(hard link)"},
        {"inside", "t"},
        {"sub/in.txt", dir + "/outdir"},
    };
    // The command writes to the file it is given: "sh" becomes $0 and %f becomes $1. Run through
    // one of the links that lead out, it would add an X to a file outside.
    std::string append = "sh -c 'echo X >> \"$1\"' sh %f";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.member);
        std::string text = "Link member: " + c.target;
        cursor_on(c.member);
        keys({KC_ENTER});
        EXPECT_TRUE(viewed.empty());
        EXPECT_EQ(screen_row(24).substr(0, text.size() + 1), text + " ");
        archive_run_external(append.c_str());
        EXPECT_EQ(screen_row(24).substr(0, 28), "Cannot run on a link member ");
        EXPECT_EQ(screen_row(25).substr(0, text.size() + 1), text + " ");
        // Checked after both the view and the command. For "hard" this is the same file under two
        // names, so a write to either would show here.
        EXPECT_EQ(read_file(outside), "secret");
        EXPECT_EQ(read_file(dir + "/outdir/in.txt"), "secret");
    }
    cursor_on("plain");
    keys({KC_ENTER});
    ASSERT_EQ(viewed.size(), 1u);
    EXPECT_EQ(viewed[0], "plain=plain\n@temp");
    EXPECT_EQ(temp_left().find('\n'), temp_left().size() - 1) << "only the list file's directory";
}

// ---------------------------------------------------------------- extraction

TEST_F(ArchiveTest, ExtractTheCurrentMemberAndTheSelection)
{
    make_tar("a.tar");
    subdir("out");
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    cursor_on("top.txt");
    // The question reads its answer from the queue, so the target and the Enter have to be there
    // before "c" is pressed.
    push_text((dir + "/out").c_str());
    push_keys({KC_ENTER});
    keys({'c'});
    EXPECT_EQ(screen_row(24).substr(0, 12), "EXTRACT ok. ");
    EXPECT_EQ(read_file(dir + "/out/top.txt"), "top");
    // The target is remembered with a closing slash, although it was typed without one.
    EXPECT_EQ(opt.last_target[0], dir + "/out/");
    std::string cwd;
    plat_getcwd(cwd);
    EXPECT_EQ(cwd + "/", work_path.c_text());

    // The selection: a directory brings its contents; the cursor's entry
    // is not part of it.
    cursor_on("docs");
    // The blank selects the entry under the cursor. The cursor later moves to top.txt, which is
    // not selected, to show that "c" then takes the selection alone.
    keys({' '});
    cursor_on("sp ace 'q' %x.txt");
    keys({' '});
    cursor_on("top.txt");
    push_text((dir + "/sel").c_str());
    push_keys({KC_ENTER, KC_ENTER}); // the target is made on the way
    keys({'c'});
    EXPECT_EQ(read_file(dir + "/sel/docs/deep/d.txt"), "deep!");
    EXPECT_EQ(read_file(dir + "/sel/sp ace 'q' %x.txt"), "odd");
    EXPECT_FALSE(plat_exists((dir + "/sel/top.txt").c_str()));

    // Alt+C takes the cursor's entry whatever is selected.
    push_text((dir + "/one").c_str());
    push_keys({KC_ENTER, KC_ENTER});
    keys({KC_ALT_C});
    // docs was part of the earlier selection, so its absence below shows that only the cursor's
    // entry was taken.
    EXPECT_EQ(read_file(dir + "/one/top.txt"), "top");
    EXPECT_FALSE(plat_exists((dir + "/one/docs").c_str()));
    EXPECT_EQ(temp_left().find('\n'), temp_left().size() - 1) << "list files removed";
}

TEST_F(ArchiveTest, ExtractQuestionsAndEscape)
{
    make_tar("a.tar");
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    cursor_on("docs");
    keys({KC_ENTER});
    cursor_on("in.txt");
    // With no keys queued the question cannot be answered and MemoryKeysEmpty ends it, which
    // leaves its text on the screen to be compared.
    EXPECT_THROW(keys({'c'}), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(24).substr(0, 26), "EXTRACT `docs/in.txt' to: ");
    push_keys({KC_ESC});
    keys({'c'});
    // The target is remembered only when an extraction goes ahead, so it is still empty here.
    EXPECT_EQ(opt.last_target[0], std::string()) << "Escape extracts nothing";
    // Selecting in.txt changes the question: it now speaks of the selection and not of a member by
    // name.
    keys({' '});
    EXPECT_THROW(keys({'c'}), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(24).substr(0, 22), "EXTRACT SELECTION to: ");
    EXPECT_EQ(temp_left().find('\n'), temp_left().size() - 1);
}

TEST_F(ArchiveTest, ExtractIntoAFileGivesTheChdirMessage)
{
    file("a.tar", 1);
    file("plain", 1);
    fake_script("printf 'NAME:m\\n\\n'");
    rescan_files(0);
    cursor_on("a.tar");
    keys({KC_ENTER});
    archive_masks.destroy_all();
    // The question offers the remembered target, so Enter alone accepts it. It ends in "/"
    // although plain is a file.
    snprintf(opt.last_target[0], LAST_TARGET_SIZE, "%s", (dir + "/plain/").c_str());
    push_keys({KC_ENTER, 'c'}); // "c": go on without making it
    keys({'c'});
    // "Cannot chdir to: " has 17 characters and "/plain/" has 7, which makes the 24 added to the
    // length of dir.
    EXPECT_EQ(screen_row(24).substr(0, 24 + dir.size()), "Cannot chdir to: " + dir + "/plain/");
    EXPECT_EQ(screen_row(25).substr(0, 7), "error: ");
}

TEST_F(ArchiveTest, MembersOutsideTheTargetAreRefused)
{
    subdir("out");
    subdir("elsewhere");
    // A tar whose members point above the target, at an absolute path and
    // through a symbolic link of the archive.
    ASSERT_EQ(sh("cd " + q(dir) + " && python3 -c '\n"
                 "import tarfile, io, sys\n"
                 "t = tarfile.open(\"evil.tar\", \"w\")\n"
                 "def add(n, kind=tarfile.REGTYPE, link=\"\"):\n"
                 "    i = tarfile.TarInfo(n); i.type = kind; i.linkname = link\n"
                 "    data = b\"bad\" if kind == tarfile.REGTYPE else b\"\"\n"
                 "    i.size = len(data); t.addfile(i, io.BytesIO(data))\n"
                 "add(\"ok.txt\")\n"
                 "add(\"lnk\", tarfile.SYMTYPE, sys.argv[1])\n"
                 "add(\"lnk/through.txt\")\n"
                 "add(\"../up.txt\")\n"
                 "add(sys.argv[1] + \"/abs.txt\")\n"
                 "t.close()' " + q(dir + "/elsewhere")),
              0);
    archive_masks.append("evil.tar");
    // Only the listing is made up, to offer a name that points upward. Other calls go to the
    // shipped script with their arguments unchanged, and exec hands its exit status straight back.
    fake_script("case $1 in v) printf 'NAME:../up.txt\\n\\nNAME:ok.txt\\n\\n';; "
                "*) exec " + q(rx_auto()) + " \"$@\";; esac");
    rescan_files(0);
    cursor_on("evil.tar");
    keys({KC_ENTER});
    EXPECT_EQ(names(), "ok.txt ") << "a name pointing outside is not listed";
    const std::string bad[] = {"../up.txt", "lnk/through.txt", dir.substr(1) + "/elsewhere/abs.txt"};
    for (const std::string &member : bad) {
        // The parser drops names that point outside, so they are put in the list by hand, one at a
        // time, to put extraction itself to the test.
        clear_files_list();
        FileStatus st;
        st.mode = MODE_REG;
        add_entry(member.c_str(), &st, 0);
        file_list_index.go(0);
        snprintf(opt.last_target[0], LAST_TARGET_SIZE, "%s", (dir + "/out/").c_str());
        // One Enter is enough, as out/ already exists and no question about making it follows.
        push_keys({KC_ENTER});
        keys({KC_ALT_C});
    }
    std::string out;
    // find prints the two directories and whatever lies in them, so two lines mean that nothing
    // was written to either.
    plat_read_command(("cd " + q(dir) + " && find out elsewhere | sort").c_str(), out);
    EXPECT_EQ(out, "elsewhere\nout\n");
    // Seen from out/, ../up.txt would land here, where the find above does not look.
    EXPECT_FALSE(plat_exists((dir + "/up.txt").c_str()));
}

} // namespace
