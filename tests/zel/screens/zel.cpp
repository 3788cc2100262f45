/*
 * Drives the program's core through a fixture that gives each of its tests a scratch directory, an
 * in-memory 80x25 console and freshly reset global state. A typical test sets environment
 * variables, files or globals, calls one entry point such as init_paths or process_command_line,
 * and then reads the globals, the screen cells or the disk. Keys are queued before the call that
 * consumes them, and an empty queue can be made to throw so that a waiting screen can be examined.
 * Because the state is global and cases share it within a loop, many loops undo or rebuild what
 * the previous case left.
 */
#include <gtest/gtest.h>

#include "console.h"
#include "console_memory.h"
#include "dkstring.h"
#include "fixture.h"
#include "getopt.h"
#include "platform.h"
#include "program_state.h"
#include "scroll.h"
#include "screen.h"
#include "zel.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zelhook.h"
#include "zelopt.h"
#include "zelhist.h"
#include "zelview.h"
#include "zeltree.h"
#include "zelreport.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sets (or, with nullptr, unsets) environment variables for one test and
// puts the old values back afterwards.
class EnvScope {
public:
    EnvScope &set(const char *name, const char *value)
    {
        // The guard is created before the variable is touched, because the value it must bring
        // back is the one in place at this moment.
        saved_.push_back(std::make_unique<EnvGuard>(name));
        if (value)
            plat_set_env(name, value);
        else
            plat_unset_env(name);
        return *this;
    }
    ~EnvScope()
    {
        // Newest first, so a variable set twice gets its first old value back.
        while (!saved_.empty())
            saved_.pop_back();
    }

private:
    // Held by pointer, so growth of the vector moves only the pointers and each guard lives
    // exactly until it is popped.
    std::vector<std::unique_ptr<EnvGuard>> saved_;
};

// Member order matters: dir is built from scratch, so scratch has to be declared first. Members
// die in reverse order after TearDown, so env restores the variables while the scratch directory
// object still exists.
class Core : public testing::Test {
protected:
    ScratchDir scratch{"zel-core-"};
    std::string dir = scratch.path() + "/";
    MemoryConsole con{80, 25};
    std::string old_cwd;
    EnvScope env;

    // The state is reset before anything else, so that the console backend and work path set here
    // are not wiped again. The backend has to be chosen before con_open.
    void SetUp() override
    {
        reset_program_state();
        ui_attach();
        ASSERT_TRUE(scratch.made());
        // Read before the change of directory, since TearDown needs the place the process came
        // from.
        ASSERT_EQ(plat_getcwd(old_cwd), 0);
        ASSERT_EQ(plat_chdir(dir.c_str()), 0);
        // HOME inside the scratch directory makes init_paths build its state directory there and
        // not in the real home. RC_PREFIX is unset so that a value from the caller's environment
        // cannot change the expected names.
        env.set("HOME", dir.c_str()).set("RC_PREFIX", nullptr);
        con_set_backend(&con);
        con_open();
        work_path.assign(dir.c_str());
    }
    // The process leaves the scratch directory here, before the member that owns it is destroyed.
    void TearDown() override
    {
        reset_program_state();
        con_close();
        plat_chdir(old_cwd.c_str());
    }
    // The name is relative to the scratch directory and its parent must exist, as a stream that
    // fails to open reports nothing. An existing file is truncated. The temporary stream closes at
    // the end of the statement, so the data is on disk on return.
    void touch(const std::string &name, const std::string &data = "")
    {
        std::ofstream(dir + name) << data;
    }
};

// ---------------------------------------------------------------- paths

TEST_F(Core, TemporaryPathFromTmpThenTempThenRoot)
{
    // A null pointer means the variable is unset, while "" means it is set but empty; the last row
    // depends on that difference.
    struct Case {
        const char *temp, *tmp, *expected;
    } cases[] = {
        {nullptr, nullptr, "/tmp/"},
        {"/t/a", nullptr, "/t/a/"},
        {"/t/a", "/t/x", "/t/x/"},
        {nullptr, "/t/x/", "/t/x/"},
        {"/t/a", "", "/tmp/"}, // TMP set, even empty, replaces TEMP
    };
    for (const Case &c : cases) {
        // Scoped to the loop body, so the variables are back to their old values before the next
        // row runs. The path gets exactly one closing slash: "/t/a" becomes "/t/a/", and "/t/x/"
        // stays as it is.
        EnvScope e;
        e.set("TEMP", c.temp).set("TMP", c.tmp);
        init_paths();
        EXPECT_STREQ(tmp_path.c_text(), c.expected) << (c.temp ? c.temp : "-") << " " << (c.tmp ? c.tmp : "-");
    }
}

TEST_F(Core, HomeUnsetGivesTmpUserDirectoryAndTmpStateDir)
{
    // TMP points into the scratch directory because the substitute home is created below the
    // temporary path; for a user "u" it would be dir + "u/".
    env.set("HOME", nullptr).set("TEMP", nullptr).set("TMP", dir.c_str());
    init_paths();
    std::string expected_home = dir + plat_user_name(plat_uid()) + "/";
    EXPECT_EQ(std::string(home_path.c_text()), expected_home);
    EXPECT_TRUE(fs::is_directory(expected_home));
    // The shared /tmp/_zel stays, as the program leaves it: other tests
    // running at the same time may be looking at it.
    EXPECT_STREQ(state_dir.c_text(), "/tmp/_zel/");
}

// With RC_PREFIX set, the state directory is home, prefix and "zel" without an underscore: "h\"
// turns into "h/", and "cfg" gives "h/cfg/zel/". Neither "cfg" nor "zel" exists beforehand, so
// init_paths has to create both levels.
TEST_F(Core, HomeBackslashesAndRcPrefix)
{
    fs::create_directory(dir + "h");
    std::string home = dir + "h\\";
    env.set("HOME", home.c_str()).set("RC_PREFIX", "cfg");
    init_paths();
    EXPECT_EQ(std::string(home_path.c_text()), dir + "h/");
    EXPECT_EQ(std::string(state_dir.c_text()), dir + "h/cfg/zel/");
    EXPECT_TRUE(fs::is_directory(dir + "h/cfg/zel"));
    EXPECT_EQ(std::string(opt_file.c_text()), dir + "h/cfg/zel/zel.opt");
    EXPECT_EQ(std::string(tree_file.c_text()), dir + "h/cfg/zel/zel.tre");
    EXPECT_EQ(std::string(history_file.c_text()), dir + "h/cfg/zel/zel.hst");
    EXPECT_EQ(std::string(find_results_file.c_text()), dir + "h/cfg/zel/zel.ffr");
}

TEST_F(Core, StateDirWithoutPrefixHasUnderscore)
{
    init_paths();
    EXPECT_EQ(std::string(state_dir.c_text()), dir + "_zel/");
    EXPECT_EQ(std::string(startup_path.c_text()), dir);
    EXPECT_EQ(std::string(work_path.c_text()), dir);
    EXPECT_EQ(std::string(user_name.c_text()), plat_user_name(plat_uid()));
    EXPECT_EQ(std::string(group_name.c_text()), plat_group_name(plat_gid()));
}

// The state directory is used only when it is the user's own and nobody
// else may write to it: a shared or planted one (a link to elsewhere, a
// directory open to all) is neither read nor written, and the user is told.
TEST_F(Core, StateDirectoryMustBePrivate)
{
    init_paths();
    EXPECT_TRUE(state_kept);
    // The mask keeps the nine permission bits, and 0700 leaves access to the owner alone.
    EXPECT_EQ(fs::status(dir + "_zel").permissions() & fs::perms::all, fs::perms(0700));
    EXPECT_EQ(std::string(startup_notice.c_text()), "");
    // The name must be free again, because each case below plants its own object there.
    fs::remove_all(dir + "_zel");

    std::string elsewhere = dir + "elsewhere";
    fs::create_directory(elsewhere);
    // These files are bait: a configuration read through the link would put "planted" into the
    // editor command, and saved options would overwrite "victim".
    write_file(elsewhere + "/zel.cfg", "editor=planted %f\n");
    write_file(elsewhere + "/zel.opt", "victim");
    struct Case {
        const char *what;
        std::function<void()> plant;
    } cases[] = {
        {"a link to another directory", [&] { fs::create_directory_symlink(elsewhere, dir + "_zel"); }},
        {"a directory open to all", [&] {
             fs::create_directory(dir + "_zel");
             // Set explicitly, since the mode that create_directory gives is reduced by the
             // process umask.
             fs::permissions(dir + "_zel", fs::perms(0777));
             write_file(dir + "_zel/zel.cfg", "editor=planted %f\n");
         }},
    };
    for (const Case &c : cases) {
        c.plant();
        init_paths();
        EXPECT_FALSE(state_kept) << c.what;
        EXPECT_NE(std::string(startup_notice.c_text()).find("is not a private directory"), std::string::npos)
            << c.what;
        EXPECT_EQ(std::string(conf_file.c_text()).find(dir), std::string::npos) << c.what;
        // Refusing the directory is not an error for the caller: loading still succeeds, just
        // without the planted editor.
        EXPECT_TRUE(load_config()) << c.what;
        EXPECT_EQ(std::string(editor_cmd.c_text()).find("planted"), std::string::npos) << c.what;
        // Both calls would normally write to the state directory, so they come before the checks
        // that nothing was written. In the link case zel.hst would be seen through the link as
        // well.
        history_add(120, "make");
        save_options();
        EXPECT_EQ(read_file(elsewhere + "/zel.opt"), "victim") << c.what;
        EXPECT_FALSE(fs::exists(dir + "_zel/zel.hst")) << c.what;
        // On a symbolic link remove_all deletes the link and not its target, so "elsewhere" and
        // its files survive for the next case.
        fs::remove_all(dir + "_zel");
    }
}

// The order is ZEL_SHELL, SHELL, COMSPEC, then "/bin/sh". Unlike TMP, an empty value counts as
// unset: with SHELL="" and COMSPEC="/c/cmd" the result is "/c/cmd".
TEST_F(Core, ShellChoice)
{
    struct Case {
        const char *shell, *comspec, *zel_shell, *expected;
    } cases[] = {
        {"/bin/bash", "/c/cmd", nullptr, "/bin/bash"},
        {"", "/c/cmd", nullptr, "/c/cmd"},
        {nullptr, "/c/cmd", nullptr, "/c/cmd"},
        {"/bin/bash", "/c/cmd", "/bin/zsh", "/bin/zsh"},
        {nullptr, nullptr, nullptr, "/bin/sh"},
        {"", "", "", "/bin/sh"},
    };
    for (const Case &c : cases) {
        EnvScope e;
        e.set("SHELL", c.shell).set("COMSPEC", c.comspec).set("ZEL_SHELL", c.zel_shell);
        init_paths();
        EXPECT_STREQ(shell_prog.c_text(), c.expected);
    }
}

TEST_F(Core, ConfigurationFileChoice)
{
    std::string a = dir + "etc.cfg", b = dir + "local-etc.cfg", c = dir + "local.cfg";
    // The list ends at the null pointer. It borrows the text of a, b and c, so these strings must
    // stay unchanged while init_paths may read it.
    const char *list[] = {a.c_str(), b.c_str(), c.c_str(), nullptr};
    conf_candidates = list;

    // None readable: the per-user name stays.
    init_paths();
    EXPECT_EQ(std::string(conf_file.c_text()), dir + "_zel/zel.cfg");

    // The last readable system-wide file wins.
    touch("etc.cfg");
    // The middle candidate, local-etc.cfg, is left out on purpose: a gap must not stop the search
    // before local.cfg.
    touch("local.cfg");
    init_paths();
    EXPECT_EQ(std::string(conf_file.c_text()), c);

    // The per-user file wins over all of them.
    touch("_zel/zel.cfg");
    // init_paths is run again because the choice is made there, at the time of the call; the
    // earlier call had already created the "_zel" directory that the new file sits in.
    init_paths();
    EXPECT_EQ(std::string(conf_file.c_text()), dir + "_zel/zel.cfg");
}

// ---------------------------------------------------------------- switches

TEST_F(Core, SwitchesRunInOrderWithBackslashPathsAndHelpForUnknown)
{
    fs::create_directories(dir + "a/b");
    fs::create_directories(dir + "c");
    std::string first = dir + "a\\b";
    std::string second = dir + "c";
    const char *argv[] = {"zel", "-d", first.c_str(), "-v", "-d", second.c_str(), nullptr};
    con.push_key('x'); // the key that the help screen waits for
    scan_options_reset();
    // The count is 6 and leaves out the closing null pointer, as main would receive it.
    process_command_line(6, const_cast<char **>(argv));

    EXPECT_EQ(con.keys_left(), 0u);
    EXPECT_EQ(con.row(1).substr(0, 9), "ZEL v3.01");
    EXPECT_EQ(con.row(2).substr(0, 22), "Command line switches:");
    EXPECT_EQ(con.attr(1, 2), 3);
    // The second -d wins, which shows that switches after the help screen still run. The real
    // current directory has to follow work_path; plat_getcwd returns it without the closing slash,
    // hence the one added below.
    EXPECT_EQ(std::string(work_path.c_text()), dir + "c/");
    std::string cwd;
    plat_getcwd(cwd);
    EXPECT_EQ(cwd + "/", dir + "c/");
}

// A switch that is not understood shows the help screen like -h and -v
// do, the switches after it still run, and the status tells the caller.
TEST_F(Core, UnknownSwitchOrMissingPathEndsWithStatus2)
{
    fs::create_directories(dir + "c");
    std::string c = dir + "c";
    // Letters behind one dash are handled one by one: "-hq" shows the help for h and again for the
    // unknown q, so it needs two keys and ends with 2. A bare "-d" lacks its path and counts as an
    // error too.
    struct Case {
        std::vector<const char *> args;
        int status;
        int help_screens;
    } cases[] = {
        {{"-h"}, 0, 1},
        {{"-v"}, 0, 1},
        {{"-q"}, 2, 1},
        {{"-d"}, 2, 1},
        {{"-hq"}, 2, 2},
        {{"-q", "-d", c.c_str()}, 2, 1},
    };
    for (const Case &k : cases) {
        // Built afresh for each case, with the program name first and a null pointer last.
        std::vector<char *> argv = {const_cast<char *>("zel")};
        for (const char *a : k.args)
            argv.push_back(const_cast<char *>(a));
        argv.push_back(nullptr);
        // One key for each expected help screen. A key left over afterwards means that fewer
        // screens were shown than the case says.
        for (int i = 0; i < k.help_screens; i++)
            con.push_key('x');
        // Wipes the previous case's screen, so that the heading found later must come from this
        // run.
        con_clear(-1);
        scan_options_reset();
        // Messages for bad switches go to a buffer and stay out of the test log. The capture has
        // to be ended before the next case starts another.
        testing::internal::CaptureStderr();
        int status = process_command_line(int(argv.size()) - 1, argv.data());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, k.status) << k.args[0];
        EXPECT_EQ(con.row(2).substr(0, 22), "Command line switches:") << k.args[0];
        EXPECT_EQ(con.keys_left(), 0u) << k.args[0];
    }
    EXPECT_EQ(std::string(work_path.c_text()), dir + "c/");
}

TEST_F(Core, HelpTextNamesTheRealTargetAndBuildDate)
{
    std::string help = help_text();
    EXPECT_NE(help.find("  target description: Linux/"), std::string::npos);
    EXPECT_NE(help.find(std::string("  compile date: ") + __DATE__), std::string::npos);
    EXPECT_EQ(help.find("c:/"), std::string::npos);
    // The prompt is 19 characters long, so this also proves that no newline or other text follows
    // it.
    EXPECT_EQ(help.substr(help.size() - 19), "*** press a key ***");
}

// Escape returns 1 and changes nothing, while the two leaving keys return 0: x moves to the
// startup path and q to the work path. A path passed as argument is entered at once.
TEST_F(Core, ExitMenu)
{
    fs::create_directories(dir + "start");
    fs::create_directories(dir + "work");
    startup_path.assign((dir + "start/").c_str());
    work_path.assign((dir + "work/").c_str());
    std::string cwd;

    // The box is read while it waits for its key.
    memory_console_set_empty_hook([]() -> void { throw MemoryKeysEmpty(); });
    EXPECT_THROW(exit_menu(nullptr), MemoryKeysEmpty);
    EXPECT_EQ(con.row(5).substr(49, 14), "     Exit ZEL?");
    EXPECT_EQ(con.row(6).substr(51, 24), "X Exit (to startup path)");

    con.push_key(KC_ESC);
    EXPECT_EQ(exit_menu(nullptr), 1);

    con.push_key('x');
    EXPECT_EQ(exit_menu(nullptr), 0);
    plat_getcwd(cwd);
    EXPECT_EQ(cwd + "/", dir + "start/");

    con.push_key('q');
    EXPECT_EQ(exit_menu(nullptr), 0);
    plat_getcwd(cwd);
    EXPECT_EQ(cwd + "/", dir + "work/");

    // No key is queued for this call and the hook is still set, so any attempt to ask the user
    // would end in an exception.
    EXPECT_EQ(exit_menu((dir + "start").c_str()), 0);
    plat_getcwd(cwd);
    EXPECT_EQ(cwd + "/", dir + "start/");
    EXPECT_EQ(con.keys_left(), 0u);
}

TEST_F(Core, LeavingThroughTheTreeSwitchHandsTheWorkPathToTheShell)
{
    fs::create_directories(dir + "work");
    std::string note = dir + "lastdir";
    // The file named by this variable receives the final directory, which a calling shell can read
    // after the program ends.
    env.set("ZEL_LASTDIR", note.c_str());
    work_path.assign((dir + "work/").c_str());
    // The view shows the tree of zel.tre and is left with Escape.
    tree_file.assign((dir + "zel.tre").c_str());
    // Set by hand together with tree_file, because this test does not call init_paths, which would
    // otherwise decide both.
    state_kept = true;
    write_file(dir + "zel.tre", "             0  " + dir + "work/\n");
    // Emptied first, so that what the view shows comes from the file just written and not from
    // nodes already in memory.
    dir_tree.destroy_all();
    con.push_keys({KC_ESC});
    const char *argv[] = {"zel", "-t", nullptr};
    scan_options_reset();
    process_command_line(2, const_cast<char **>(argv));
    std::string cwd;
    plat_getcwd(cwd);
    EXPECT_EQ(cwd + "/", dir + "work/");
    std::ifstream in(note);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line + "/", dir + "work/");
}

// Counts the list readings, each announced by its first "reading" step.
struct ReadingCounter : OpHook {
    int readings = 0;
    void step(Step what, const char *path, const char *title, double bytes) override
    {
        (void)path, (void)title;
        // The comparison yields 0 or 1, so a reading step with bytes of -1 adds one and a later
        // step of the same reading with, say, 4096 adds nothing.
        readings += what == Step::reading && bytes < 0;
    }
};

// Start-up reads no list of its own: a command line that enters another
// directory reads only that one, and the start directory is read once where
// a switch shows it (the help screen stands over the list).
TEST_F(Core, StartUpReadsOnlyTheDirectoriesItShows)
{
    fs::create_directories(dir + "far");
    std::string far = dir + "far";
    std::string none = dir + "none";
    touch("near-1");
    touch("near-2");
    touch("far/only");
    // The number of readings follows from the order of switches. With "-h -d far" the start
    // directory is read to stand under the help screen and then far is read, which makes 2. With
    // "-d none -h" the missing directory costs no reading, which leaves 1.
    struct Case {
        std::vector<const char *> args;
        int help_screens;
        int readings;
        const char *shown;
    } cases[] = {
        {{"-d", far.c_str()}, 0, 1, "only"},
        {{"-d", far.c_str(), "-d", dir.c_str()}, 0, 2, "near-1"},
        {{"-d", none.c_str(), "-h"}, 1, 1, "near-1"},
        {{"-h", "-d", far.c_str()}, 1, 2, "only"},
        {{far.c_str()}, 0, 1, "only"},
    };
    auto shown = [](const char *name) {
        for (int i = 0; i < files_count; i++)
            if (std::string(files_list[i]->name()) == name)
                return true;
        return false;
    };
    // Without a key the file list would wait for input; the exception is how each case gets out of
    // that loop.
    memory_console_set_empty_hook([]() -> void { throw MemoryKeysEmpty(); });
    for (const Case &k : cases) {
        // The previous case may have moved the process into far, so every case starts again from
        // the scratch directory.
        ASSERT_EQ(plat_chdir(dir.c_str()), 0);
        init();
        work_path.assign(dir.c_str());
        // init alone must leave the list empty; otherwise the start directory would have been read
        // before the first switch.
        EXPECT_EQ(files_count, 0) << k.args[0];
        ReadingCounter counter;
        op_hook = &counter;
        std::vector<char *> argv = {const_cast<char *>("zel")};
        for (const char *a : k.args)
            argv.push_back(const_cast<char *>(a));
        argv.push_back(nullptr);
        // The help screen waits for a key; the list's loop ends on no key.
        for (int i = 0; i < k.help_screens; i++)
            con.push_key('x');
        scan_options_reset();
        testing::internal::CaptureStderr();
        // The exception is the expected way out. What the command line did before it stays in the
        // globals, so the counter and the list can be checked afterwards.
        try {
            process_command_line(int(argv.size()) - 1, argv.data());
        } catch (const MemoryKeysEmpty &) {
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(counter.readings, k.readings) << k.args[0];
        EXPECT_TRUE(shown(k.shown)) << k.args[0];
        EXPECT_EQ(con.keys_left(), 0u) << k.args[0];
        // Empties the list for the next case, which expects a count of 0 right after init.
        clear_files_list();
    }
}

// ---------------------------------------------------------------- entries

TEST_F(Core, NameParts)
{
    struct Case {
        const char *name, *name_ext, *ext;
    } cases[] = {
        {".profile", ".profile", ""},
        {"archive.tar.gz", "archive.tar.gz", ".gz"},
        {"a.b/file", "file", ".b/file"},
        {"noext", "noext", ""},
        {"/abs/dir/x.c", "x.c", ".c"},
    };
    FileStatus st;
    st.mode = MODE_REG | 0644;
    for (const Case &c : cases) {
        OwnedEntry e_owner(FileEntry::make(c.name, &st, 0));
        FileEntry &e = *e_owner;
        EXPECT_STREQ(e.name_ext(), c.name_ext) << c.name;
        EXPECT_STREQ(e.ext(), c.ext) << c.name;
    }
}

// Entries far apart in the name length, past the offsets an entry keeps,
// still give their parts; entries made and destroyed in any order by the
// hundred thousand keep their own names (their blocks never overlap).
TEST_F(Core, EntriesKeepTheirNamesWhateverTheirNumberAndLength)
{
    FileStatus st;
    st.mode = MODE_REG | 0644;
    // This local dir hides the fixture's member of the same name. In the first name the slash
    // stands at offset 70000 and the last dot at 270001, both beyond what 16 bits can hold.
    std::string dir(70000, 'd'), base(200000, 'n');
    std::string far = dir + "/" + base + ".ext";
    OwnedEntry big(FileEntry::make(far.c_str(), &st, 0));
    EXPECT_EQ(big->name(), far);
    EXPECT_EQ(big->name_ext(), base + ".ext");
    EXPECT_STREQ(big->ext(), ".ext");
    std::string mid = dir + ".x/y";
    OwnedEntry middle(FileEntry::make(mid.c_str(), &st, 0));
    EXPECT_STREQ(middle->name_ext(), "y");
    EXPECT_STREQ(middle->ext(), ".x/y");

    std::vector<OwnedEntry> many;
    // The padding varies the length from one entry to the next: i = 100 gives "e100xxx.c", as 100
    // % 97 is 3.
    auto name_of = [](size_t i) { return "e" + std::to_string(i) + std::string(i % 97, 'x') + ".c"; };
    for (size_t i = 0; i < 100000; i++)
        many.emplace_back(FileEntry::make(name_of(i).c_str(), &st, 0));
    // Frees every third entry and then fills the gaps with names of other lengths: slot 0 held
    // "e0.c" and gets "e1000000", 27 times x and ".c". Blocks reused at the wrong size would
    // damage a neighbour.
    for (size_t i = 0; i < many.size(); i += 3)
        many[i].reset();
    for (size_t i = 0; i < many.size(); i += 3)
        many[i].reset(FileEntry::make(name_of(i + 1000000).c_str(), &st, 0));
    // Checked after all the changes, so that damage done by a later entry to an earlier one is
    // seen. ASSERT stops at the first bad entry and avoids a flood of failures.
    for (size_t i = 0; i < many.size(); i++) {
        std::string want = name_of(i % 3 == 0 ? i + 1000000 : i);
        ASSERT_EQ(many[i]->name(), want) << i;
        ASSERT_STREQ(many[i]->ext(), ".c") << i;
    }
}

TEST_F(Core, ColourKeys)
{
    for (auto &c : ext_colors)
        c.assign("");
    // The index is the colour and the text lists keys between dots, compared without regard to
    // case: "Main.C" and "notes.txt" both find ".C.TXT." and get 4. README also matches the type
    // key ".--." but gets 5, so the extension key goes before the type key.
    ext_colors[2].assign(".DOTFILES.");
    ext_colors[4].assign(".C.TXT.");
    ext_colors[5].assign("..");
    ext_colors[10].assign(".**.");
    ext_colors[12].assign(".--.");

    struct Case {
        const char *name;
        unsigned mode;
        int colour;
    } cases[] = {
        {".profile", MODE_REG | 0644, 2},
        {"notes.txt", MODE_REG | 0644, 4},
        {"Main.C", MODE_REG | 0644, 4},
        {"README", MODE_REG | 0644, 5},      // key ".."
        {"run.sh", MODE_REG | 0755, 10},     // no ".SH.", the type key ".**."
        {"data.bin", MODE_REG | 0644, 12},   // type key ".--."
        {"sub.txt", MODE_DIR | 0755, 3},     // directories are always 3
    };
    FileStatus st;
    for (const Case &c : cases) {
        st.mode = c.mode;
        OwnedEntry e_owner(FileEntry::make(c.name, &st, 0));
        FileEntry &e = *e_owner;
        EXPECT_EQ(e._color, c.colour) << c.name;
    }
    // With neither the empty-extension key nor the plain-file key left, README falls back to 7.
    // The entry is made anew because the colour is stored in it.
    ext_colors[5].assign("");
    ext_colors[12].assign("");
    st.mode = MODE_REG | 0644;
    OwnedEntry plain_owner(FileEntry::make("README", &st, 0));
    FileEntry &plain = *plain_owner;
    EXPECT_EQ(plain._color, 7);
    // With colours off the key for TXT is ignored, so notes.txt gets 7 where it had 4.
    opt.use_colors = 0;
    OwnedEntry off_owner(FileEntry::make("notes.txt", &st, 0));
    FileEntry &off = *off_owner;
    EXPECT_EQ(off._color, 7);
}

TEST_F(Core, TypeMarksAndLinks)
{
    fs::create_directory(dir + "d");
    touch("f");
    fs::create_symlink(dir + "d", dir + "ld");
    fs::create_symlink(dir + "f", dir + "lf");
    fs::create_symlink(dir + "missing", dir + "dangling");
    plat_chdir(dir.c_str());
    struct Case {
        const char *name, *mark;
        int is_dir;
    } cases[] = {
        {"d", "[]", 1}, {"f", "--", 0}, {"ld", "<>", 1}, {"lf", "->", 0}, {"dangling", "->", 0},
    };
    for (const Case &c : cases) {
        // No status is passed, so the type has to come from the disk, which is why the names are
        // relative to the current directory. A link to a directory counts as a directory; a
        // dangling one still gets the plain link mark.
        OwnedEntry e_owner(FileEntry::make(c.name, nullptr, -1));
        FileEntry &e = *e_owner;
        EXPECT_STREQ(e._type_str, c.mark) << c.name;
        EXPECT_EQ(e._is_dir, c.is_dir) << c.name;
    }
    FileStatus st;
    st.mode = MODE_FIFO | 0644;
    EXPECT_STREQ(OwnedEntry(FileEntry::make("p", &st, 0))->_type_str, "()");
    st.mode = MODE_BLK | 0644;
    EXPECT_STREQ(OwnedEntry(FileEntry::make("b", &st, 0))->_type_str, "==");
    st.mode = MODE_CHR | 0644;
    EXPECT_STREQ(OwnedEntry(FileEntry::make("c", &st, 0))->_type_str, "++");
    // Only the group's execute bit is set, which is enough for the executable mark.
    st.mode = MODE_REG | 0010;
    EXPECT_STREQ(OwnedEntry(FileEntry::make("x", &st, 0))->_type_str, "**");
}

// Special bits share the place of an execute letter: 04755 shows "s" because the owner may
// execute, and 04644 shows "S" because he may not. The link flag overrides the mode, so 0644 with
// it reads "lrwxrwxrwx".
TEST(UnixMode, LettersAsLsShowsThem)
{
    struct Case {
        unsigned mode;
        bool link;
        const char *text;
    } cases[] = {
        {MODE_REG | 0644, false, "-rw-r--r--"},
        {MODE_DIR | 0755, false, "drwxr-xr-x"},
        {MODE_REG | 0644, true, "lrwxrwxrwx"},
        {MODE_DIR | 0700, true, "lrwxrwxrwx"},
        {MODE_LINK | 0777, false, "lrwxrwxrwx"},
        {MODE_FIFO | 0600, false, "prw-------"},
        {MODE_SOCK | 0755, false, "srwxr-xr-x"},
        {MODE_CHR | 0666, false, "crw-rw-rw-"},
        {MODE_BLK | 0660, false, "brw-rw----"},
        {MODE_REG | 04755, false, "-rwsr-xr-x"},
        {MODE_REG | 04644, false, "-rwSr--r--"},
        {MODE_REG | 02755, false, "-rwxr-sr-x"},
        {MODE_REG | 02745, false, "-rwxr-Sr-x"},
        {MODE_DIR | 01777, false, "drwxrwxrwt"},
        {MODE_DIR | 01776, false, "drwxrwxrwT"},
        {MODE_REG | 07000, false, "---S--S--T"},
        {MODE_REG | 0, false, "----------"},
    };
    for (const Case &c : cases) {
        // Ten characters and the terminator. The question marks make any position that the
        // function fails to write show up in the comparison.
        char text[11] = "??????????";
        unix_mode_text(c.mode, c.link, text);
        EXPECT_STREQ(text, c.text) << std::oct << c.mode << " link " << c.link;
    }
}

TEST_F(Core, DisplayLineNormalAndLongNameView)
{
    // The time column is in local time: in a zone west of UTC the same moment would show as Dec 31
    // 1999. tzset makes the C library take up the new zone.
    setenv("TZ", "UTC", 1);
    tzset();
    touch("big.dat");
    plat_chdir(dir.c_str());
    FileStatus st;
    st.mode = MODE_REG | 0644;
    st.size = 1234567;
    st.uid = 3999999; // ids without names show as numbers
    st.gid = 3999998;
    st.mtime = 946684800; // 2000-01-01 00:00 UTC: older than 180 days
    OwnedEntry e_owner(FileEntry::make("big.dat", &st, 0));
    FileEntry &e = *e_owner;

    std::string expected = std::string("---------- ") + " 3999999 " + " 3999998 " + "Jan 01  2000 " +
                           "     1,234,567 " + "--" + "   " + "big.dat";
    // The line is padded to the full console width, so the comparison covers the trailing blanks
    // too.
    expected.resize(80, ' ');
    EXPECT_EQ(std::string(entry_view(&e)), expected);

    opt.long_name_view = 1;
    // The finished line is dropped after the option changes, so that the next entry_view builds it
    // in the new layout.
    e.drop_view();
    std::string lnv = std::string("--   big.dat");
    lnv.resize(80, ' ');
    EXPECT_EQ(std::string(entry_view(&e)), lnv);

    // A directory of unknown size shows [DIR]; a long name is cut at the width.
    opt.long_name_view = 0;
    opt.show_mode = opt.show_owner = opt.show_group = opt.show_time = 0;
    FileStatus ds;
    ds.mode = MODE_DIR | 0755;
    OwnedEntry d_owner(FileEntry::make(std::string(100, 'n').c_str(), &ds, 0));
    FileEntry &d = *d_owner;
    // Nine blanks and "[DIR] " fill the same 15 columns as a size does. The mark and its gap take
    // 5 more, which leaves 60 of the 80 for the name, so 40 of the 100 letters are cut.
    std::string dl = std::string(9, ' ') + "[DIR] []   " + std::string(100, 'n');
    EXPECT_EQ(std::string(entry_view(&d)), dl.substr(0, 80));
    // A name that is a path too long for its room (a panelized entry deep
    // in a tree) shows its last components.
    std::string deep = "/tmp/work";
    for (int i = 0; i < 40; i++)
        deep += "/d";
    OwnedEntry p_owner(FileEntry::make((deep + "/leaf").c_str(), &ds, 0));
    // The 60 columns for the name hold "..." (3), the last 52 characters of the directory (26
    // times "/d") and "/leaf" (5).
    std::string pl = std::string(9, ' ') + "[DIR] []   ..." + deep.substr(deep.size() - 52) + "/leaf";
    EXPECT_EQ(std::string(entry_view(&*p_owner)), pl);
    // The zone belongs to the whole process, so it is put back for the tests that follow.
    unsetenv("TZ");
    tzset();
}

TEST_F(Core, TotalsCountUncomputedDirectoriesAsZero)
{
    FileStatus ds, fs1, fs2;
    ds.mode = MODE_DIR | 0755;
    fs1.mode = fs2.mode = MODE_REG | 0644;
    fs1.size = 100;
    fs2.size = 50;
    files_list[0] = FileEntry::make("d", &ds, 0);
    files_list[1] = FileEntry::make("a", &fs1, 0);
    files_list[2] = FileEntry::make("b", &fs2, 0);
    files_count = 3;
    files_list[0]->_sel = 1;
    files_list[1]->_sel = 1;
    // Cleared first, so that the 1 found at the end must have been set by update_totals.
    info_redraw = 0;
    update_totals();
    // The directory keeps -1 as the sign of an unknown size. Had that been added, the sums would
    // be 149 and 99, not 150 and 100. It still counts among the two selected entries.
    EXPECT_EQ(files_list[0]->_size, -1);
    EXPECT_EQ(totals.files_size, 150);
    EXPECT_EQ(totals.sel_count, 2);
    EXPECT_EQ(totals.sel_size, 100);
    // The disk figures depend on the machine, so they can only be checked for being positive.
    EXPECT_GT(totals.total_bytes, 0);
    EXPECT_GT(totals.block_size, 0);
    EXPECT_EQ(info_redraw, 1);
}

TEST_F(Core, PackKeepsOrderAndClampsCursor)
{
    FileStatus st;
    st.mode = MODE_REG | 0644;
    const char *names[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; i++)
        files_list[i] = FileEntry::make(names[i], &st, 0);
    files_count = 6;
    file_list_index.pos = 5;
    // A null slot is the hole that pack_files_list closes up, so each deleted pointer has to be
    // cleared as well. Of six entries b and e remain, and the cursor at 5 is pulled back to the
    // last index, 1.
    for (int i : {0, 2, 3, 5}) {
        delete files_list[i];
        files_list[i] = nullptr;
    }
    pack_files_list();
    ASSERT_EQ(files_count, 2);
    EXPECT_STREQ(files_list[0]->name(), "b");
    EXPECT_STREQ(files_list[1]->name(), "e");
    EXPECT_EQ(files_list[2], nullptr);
    EXPECT_EQ(file_list_index.pos, 1);
    EXPECT_EQ(file_list_index.max, 1);
    EXPECT_EQ(redraw_request, 2);
}

TEST_F(Core, PackBringsTheWindowToTheClampedCursor)
{
    FileStatus st;
    st.mode = MODE_REG | 0644;
    for (int i = 0; i < 40; i++)
        files_list[i] = FileEntry::make(numbered("f", i).c_str(), &st, 0);
    files_count = 40;
    // The page size has to be known before go, which uses it to scroll the window down to entry
    // 39.
    file_list_index.page_size = list_page_size();
    file_list_index.go(39);
    ASSERT_GT(file_list_index.page, 0);
    for (int i = 10; i < 40; i++) {
        delete files_list[i];
        files_list[i] = nullptr;
    }
    pack_files_list();
    ASSERT_EQ(files_count, 10);
    // Ten entries remain, so the cursor goes from 39 to 9. A window left at its old place would
    // lie beyond the end of the list.
    EXPECT_EQ(file_list_index.pos, 9);
    EXPECT_EQ(file_list_index.page, 0);

    // A window that still holds the cursor stays where it is.
    file_list_index.page = 5;
    file_list_index.pos = 8;
    // Nine entries remain, with 8 as the last index, so the cursor keeps its number and needs no
    // clamping; it now stands on the name that used to be at 9.
    delete files_list[0];
    files_list[0] = nullptr;
    pack_files_list();
    EXPECT_EQ(file_list_index.pos, 8);
    EXPECT_EQ(file_list_index.page, 5);
}

TEST_F(Core, FullNames)
{
    FileStatus ds, fs1;
    ds.mode = MODE_DIR | 0755;
    fs1.mode = MODE_REG | 0644;
    OwnedEntry d_owner(FileEntry::make("sub", &ds, 0)), f_owner(FileEntry::make("x.c", &fs1, 0)),
        abs_owner(FileEntry::make("/etc/passwd", &fs1, 0));
    FileEntry &d = *d_owner, &f = *f_owner, &abs = *abs_owner;
    // The second argument asks for a closing slash, which only directories get: "sub" becomes
    // "sub/", while "x.c" stays as it is. An absolute name is returned without the work path in
    // front.
    EXPECT_EQ(std::string(entry_full_name(&d, 1)), dir + "sub/");
    EXPECT_EQ(std::string(entry_full_name(&d, 0)), dir + "sub");
    EXPECT_EQ(std::string(entry_full_name(&f, 1)), dir + "x.c");
    EXPECT_STREQ(entry_full_name(&abs, 1), "/etc/passwd");

    // A deep work path: the name must never be cut, or "abcdefgh" would
    // come back as its neighbour "abcdef".
    std::string deep = "/" + std::string(505, 'p') + "/";
    work_path.assign(deep.c_str());
    OwnedEntry longer_owner(FileEntry::make("abcdefgh", &fs1, 0));
    FileEntry &longer = *longer_owner;
    // The work path has 507 characters and the name 8, so the full name is 515 long and must come
    // back whole.
    EXPECT_EQ(std::string(entry_full_name(&longer, 0)), deep + "abcdefgh");

    // In archive mode the prefix is the path inside the archive, and the long work path set above
    // plays no part.
    work_mode = WM_ARCHIVE;
    archive_path.assign("inner/");
    EXPECT_EQ(std::string(entry_full_name(&d, 1)), "inner/sub/");
}

} // namespace
