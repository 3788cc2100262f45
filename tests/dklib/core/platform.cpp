/*
 * Runs the platform layer against the real system: files, attributes, directory watches and child
 * processes are made on the spot, and the answers are compared with error numbers, exit statuses
 * and what the file system then shows. Tests build their names by appending to dir, the scratch
 * directory's path with its closing slash. Many calls answer 0 or an error number and hand the
 * result back through a reference, so the code is checked before the result is used. The current
 * directory, the environment and the switch that fakes missing extended attributes belong to the
 * whole process, so a change to them has to be undone before the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform.h"
#include "fixture.h"

namespace fs = std::filesystem;

namespace {

// The test framework builds a new object of this class for each test, so files left by one test
// are not seen by the next.
class Platform : public testing::Test {
protected:
    // Must stay above dir: members are initialised in the order of their declaration, and dir
    // reads the path from here.
    ScratchDir scratch{"zel-plat-"};
    std::string dir = scratch.path() + "/";
    void SetUp() override { ASSERT_TRUE(scratch.made()); }
    // Runs after a failed ASSERT as well, which leaves the test body early, so the fake cannot
    // leak into a later test.
    void TearDown() override { plat_fake_no_xattr(false); }
    // Gives the attributes of a path as ten columns, a dash for each one not set. EXPECT is used
    // inside because ASSERT returns without a value and so compiles only in void functions.
    std::string attrs_of(const std::string &path)
    {
        unsigned bits = 0;
        EXPECT_EQ(plat_get_attrs(path.c_str(), bits), 0) << path;
        // Ten columns and the closing null byte.
        char text[11];
        plat_attr_string(bits, text);
        return text;
    }
    // Whether this file system stores user extended attributes.
    bool has_user_xattrs()
    {
        // S has no counterpart in the mode bits, so setting it on an empty file succeeds only
        // where the flag can really be stored. The probe file stays behind in the scratch
        // directory.
        std::string probe = dir + "probe";
        write_file(probe, "");
        return plat_set_attrs(probe.c_str(), ATTR_SYSTEM) == 0;
    }
};

TEST_F(Platform, AttributeRoundTrip)
{
    // Without stored flags most rows below could not hold, so the test is skipped and not failed
    // on such a system.
    if (!has_user_xattrs())
        GTEST_SKIP() << "the temporary file system (" << dir << ") has no user extended attributes";
    std::string f = dir + "file";
    write_file(f, "x");
    // Group write is on at the start (0664), which lets the later check tell "the owner's bit
    // only" from "the old bits restored".
    fs::permissions(f, fs::perms(0664));
    EXPECT_EQ(attrs_of(f), "----------");

    // The rows run in order on one file, and each call replaces the whole set. After HS the row R
    // and A must show "------R--A", with H and S gone, and the last row takes away the H left by
    // the row before it.
    struct Case {
        unsigned set;
        const char *want;
    } cases[] = {
        {ATTR_ARCHIVE, "---------A"},
        {ATTR_HIDDEN | ATTR_SYSTEM, "-------HS-"},
        {ATTR_READONLY | ATTR_ARCHIVE, "------R--A"},
        // Changing the stored flags of a read-only file needs the write bit
        // for a moment; the file stays read-only.
        {ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM, "------RHS-"},
        {ATTR_HIDDEN, "-------H--"},
        {0, "----------"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(plat_set_attrs(f.c_str(), c.set), 0) << c.want;
        EXPECT_EQ(attrs_of(f), c.want);
    }

    // R clears every write bit; clearing R gives back the owner's only.
    ASSERT_EQ(plat_set_attrs(f.c_str(), ATTR_READONLY), 0);
    // 0222 masks the write bits of owner, group and others. The file began with 0220 of them, has
    // 0 while R is set, and ends with 0200.
    EXPECT_EQ(unsigned(fs::status(f).permissions()) & 0222, 0u);
    ASSERT_EQ(plat_set_attrs(f.c_str(), 0), 0);
    EXPECT_EQ(unsigned(fs::status(f).permissions()) & 0222, 0200u);

    // Directories: D comes from the type and is never stored.
    std::string d = dir + "sub";
    fs::create_directory(d);
    // ATTR_DIR is accepted in the set without an error, so bits that were read from a directory
    // can be passed back unchanged.
    ASSERT_EQ(plat_set_attrs(d.c_str(), ATTR_DIR | ATTR_ARCHIVE), 0);
    EXPECT_EQ(attrs_of(d), "D--------A");

    // The stored flags travel with plat_copy_stored_flags.
    std::string g = dir + "copy";
    write_file(g, "");
    // This replaces the A set above by S. The copy then has S but no D, since g is a regular file.
    ASSERT_EQ(plat_set_attrs(d.c_str(), ATTR_SYSTEM), 0);
    ASSERT_EQ(plat_copy_stored_flags(d.c_str(), g.c_str()), 0);
    EXPECT_EQ(attrs_of(g), "--------S-");
    // f has no flags left at this point, so the copy must take S away from g: copying replaces the
    // target's flags and does not add to them.
    ASSERT_EQ(plat_copy_stored_flags(f.c_str(), g.c_str()), 0);
    EXPECT_EQ(attrs_of(g), "----------");
}

// H is shown here because of the leading dot, with nothing stored. Neither clearing nor setting it
// may write to the file, and the test therefore needs no extended attributes.
TEST_F(Platform, DotNameIsHiddenAndClearingLeavesItUntouched)
{
    std::string f = dir + ".profile";
    write_file(f, "");
    EXPECT_EQ(attrs_of(f), "-------H--");
    FileStatus before, after;
    ASSERT_EQ(plat_stat(f.c_str(), before), 0);
    ASSERT_EQ(plat_set_attrs(f.c_str(), 0), 0);
    ASSERT_EQ(plat_set_attrs(f.c_str(), ATTR_HIDDEN), 0);
    ASSERT_EQ(plat_stat(f.c_str(), after), 0);
    // The system moves the change time on with a change of mode or of an extended attribute, so an
    // equal time down to the nanoseconds shows that neither call wrote anything.
    EXPECT_EQ(after.ctime, before.ctime);
    EXPECT_EQ(after.ctime_ns, before.ctime_ns);
    EXPECT_EQ(attrs_of(f), "-------H--");
}

TEST_F(Platform, NoUserXattrsFailsHonestly)
{
    std::string f = dir + "file";
    write_file(f, "");
    // From here on the layer acts as if the file system had no user extended attributes, whatever
    // the real one offers. TearDown switches this off.
    plat_fake_no_xattr(true);
    FileStatus before, after;
    ASSERT_EQ(plat_stat(f.c_str(), before), 0);
    // Clearing flags that are not stored and keeping R off touch nothing.
    EXPECT_EQ(plat_set_attrs(f.c_str(), 0), 0);
    ASSERT_EQ(plat_stat(f.c_str(), after), 0);
    EXPECT_EQ(after.ctime_ns, before.ctime_ns);
    // One flag at a time, so that support for one of them cannot hide a missing error for another.
    for (unsigned flag : {ATTR_HIDDEN, ATTR_SYSTEM, ATTR_ARCHIVE})
        EXPECT_EQ(plat_set_attrs(f.c_str(), flag), ENOTSUP) << flag;
    // A failed flag leaves the mode as it was.
    EXPECT_EQ(plat_set_attrs(f.c_str(), ATTR_READONLY | ATTR_ARCHIVE), ENOTSUP);
    // The refused call asked for R too. No R in the text means that the write bits are still
    // there: the request is carried out whole or not at all.
    EXPECT_EQ(attrs_of(f), "----------");
    // R alone lives in the mode and still works.
    EXPECT_EQ(plat_set_attrs(f.c_str(), ATTR_READONLY), 0);
    EXPECT_EQ(attrs_of(f), "------R---");
}

TEST_F(Platform, LinksAndStatus)
{
    std::string f = dir + "file";
    write_file(f, "12345");
    fs::create_symlink(f, dir + "lnk");
    fs::create_symlink(dir + "missing", dir + "dangling");
    FileStatus st;
    // plat_stat follows the link and sees the five bytes of its target; plat_lstat looks at the
    // link itself.
    ASSERT_EQ(plat_stat((dir + "lnk").c_str(), st), 0);
    EXPECT_EQ(st.size, 5);
    EXPECT_TRUE(mode_is_reg(st.mode));
    ASSERT_EQ(plat_lstat((dir + "lnk").c_str(), st), 0);
    EXPECT_TRUE(mode_is_link(st.mode));
    EXPECT_EQ(plat_is_link((dir + "lnk").c_str()), 1);
    EXPECT_EQ(plat_is_link((dir + "dangling").c_str()), 1);
    EXPECT_EQ(plat_is_link(f.c_str()), 0);
    // A dangling link counts as existing, because the name is there, while plat_stat answers
    // ENOENT for the target it cannot reach. Code that asks whether a name is free relies on this
    // difference.
    EXPECT_EQ(plat_exists((dir + "dangling").c_str()), 1);
    EXPECT_EQ(plat_stat((dir + "dangling").c_str(), st), ENOENT);
    // Reading attributes must not fail on a dangling link: attrs_of expects 0 from the call and
    // gets a set with nothing in it.
    EXPECT_EQ(attrs_of(dir + "dangling"), "----------");
}

// A regular file opens with its size; a FIFO without a writer (whose
// open would block), a directory and a missing name answer their errors.
TEST_F(Platform, RegularFileOpensAtItsDirectory)
{
    write_file(dir + "file", "12345");
    fs::create_symlink(dir + "file", dir + "lnk");
    fs::create_directory(dir + "sub");
    ASSERT_EQ(plat_mkfifo((dir + "fifo").c_str(), 0600), 0);
    PlatFd held;
    // held owns the directory descriptor until the test ends; at below is only its number and must
    // not be closed or used after that.
    ASSERT_EQ(plat_open_dir_fd(dir.c_str(), held), 0);
    int at = held.get();
    struct Case {
        const char *name;
        int err;
    } cases[] = {{"file", 0}, {"lnk", 0}, {"fifo", EINVAL}, {"sub", EINVAL}, {"missing", ENOENT}};
    // A link to a regular file is followed, so "lnk" opens with size 5 like "file". Each round has
    // its own fd, which closes by itself.
    for (const Case &c : cases) {
        PlatFd fd;
        int64_t size = -1;
        EXPECT_EQ(plat_open_regular_at(at, c.name, fd, size), c.err) << c.name;
        EXPECT_EQ(fd.is_open(), c.err == 0) << c.name;
        if (!fd.is_open())
            continue;
        EXPECT_EQ(size, 5) << c.name;
        char buf[8] = {};
        int got = 0;
        // Eight bytes are asked for from offset 1 of a file of five, so four arrive: "2345". The
        // buffer starts as zeros, which ends the string for the comparison.
        EXPECT_EQ(plat_read_at(fd.get(), buf, 8, 1, got), 0) << c.name;
        EXPECT_EQ(got, 4) << c.name;
        EXPECT_STREQ(buf, "2345") << c.name;
    }
}

// A whole regular file up to a limit; more than the limit, anything but a
// regular file and a missing name answer their errors.
TEST_F(Platform, RegularFileReadWhole)
{
    write_file(dir + "file", "12345");
    ASSERT_EQ(plat_mkfifo((dir + "fifo").c_str(), 0600), 0);
    // The limit is inclusive: five bytes with a limit of 5 are read, with a limit of 4 they give
    // EFBIG and not a shortened text.
    struct Case {
        const char *name;
        int64_t max;
        int err;
        const char *text;
    } cases[] = {{"file", 5, 0, "12345"}, {"file", 4, EFBIG, ""}, {"fifo", 9, EINVAL, ""}, {"missing", 9, ENOENT, ""}};
    for (const Case &c : cases) {
        // Starts with old content, so a call that appended would give "old12345" and fail. What
        // the string holds after an error is not checked.
        std::string text = "old";
        EXPECT_EQ(plat_read_regular((dir + c.name).c_str(), c.max, text), c.err) << c.name << " " << c.max;
        if (c.err == 0) {
            EXPECT_EQ(text, c.text) << c.name;
        }
    }
}

TEST_F(Platform, CanonicalPath)
{
    fs::create_directories(dir + "a/b");
    fs::create_symlink(dir + "a/b", dir + "lnk");
    std::string real;
    ASSERT_EQ(plat_canonical_path(dir.c_str(), real), 0);   // the temp dir may sit behind a link
    // Parts that do not exist are kept as written, and ".." after one just drops it: a/new/x/../y
    // becomes a/new/y. The row with three ".." climbs from a/b to the parent of the scratch
    // directory, found by cutting real at its last slash. If that slash is at position 0 the
    // parent is the root, so one character is kept instead of none.
    struct Case {
        std::string in, want;
    } cases[] = {
        {dir + "a/./b/../b/", real + "/a/b"},
        {dir + "a/new/x/../y", real + "/a/new/y"},
        {dir + "lnk", real + "/a/b"},
        {dir + "lnk/../b", real + "/a/b"},          // ".." of the link's target
        {dir + "lnk/not/yet", real + "/a/b/not/yet"},
        {dir + "a//b/../../..", real.substr(0, real.rfind('/') ? real.rfind('/') : 1)},
        {"/", "/"},
        {"/../..", "/"},
    };
    for (const Case &c : cases) {
        std::string out;
        ASSERT_EQ(plat_canonical_path(c.in.c_str(), out), 0);
        EXPECT_EQ(out, c.want) << c.in;
    }
    std::string cwd, out;
    ASSERT_EQ(plat_getcwd(cwd), 0);
    ASSERT_EQ(plat_chdir((dir + "a").c_str()), 0);
    // A relative path starts from the current directory, here a, so b/../c gives a/c although c
    // does not exist. The old directory is restored before the comparison.
    plat_canonical_path("b/../c", out);
    plat_chdir(cwd.c_str());
    EXPECT_EQ(out, real + "/a/c");
}

TEST_F(Platform, FsFiguresOfMissingPathAreItsAncestors)
{
    FsFigures here, missing;
    ASSERT_EQ(plat_fs_figures(dir.c_str(), here), 0);
    // None of no/such/dir exists, so the figures have to come from the nearest directory above
    // that does, which is dir. Only sizes that stay put are compared below, since free counts can
    // move between the two calls.
    ASSERT_EQ(plat_fs_figures((dir + "no/such/dir/").c_str(), missing), 0);
    EXPECT_GT(here.block_size, 0u);
    EXPECT_GT(here.total_blocks, 0u);
    // A file system may hold back some free blocks for the superuser, so the available ones can be
    // fewer but not more.
    EXPECT_LE(here.avail_blocks, here.free_blocks);
    EXPECT_EQ(missing.block_size, here.block_size);
    EXPECT_EQ(missing.total_blocks, here.total_blocks);
    EXPECT_EQ(missing.total_bytes(), here.total_blocks * here.block_size);
}

TEST_F(Platform, ShellQuoteSurvivesTheShell)
{
    EXPECT_EQ(plat_shell_quote("plain-name_1.txt"), "plain-name_1.txt");
    EXPECT_EQ(plat_shell_quote("a=b:c@d%e,f+g/h"), "a=b:c@d%e,f+g/h");
    // A single quote cannot stand inside single quotes, so the quoted part is closed, an escaped
    // quote is written and a new part is opened: 'it' then \' then 's'.
    EXPECT_EQ(plat_shell_quote("it's"), "'it'\\''s'");
    EXPECT_EQ(plat_shell_quote("a b"), "'a b'");
    // A file that appears only if the shell runs one of the touch commands hidden in the names. It
    // is looked for after the loop.
    std::string marker = dir + "marker";
    const std::string hostile[] = {
        "; touch " + marker,
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "it's \"quoted\"",
        "''",
        "new\nline",
        "-n",
        "--help",
        "back\\slash",
        "*",
        "tab\there & amp | pipe > gt",
        "\x01\x7f\xff",
    };
    for (const std::string &name : hostile) {
        std::string out;
        // printf repeats its format for further arguments, so the bar shows where each one ends. A
        // name "a b" left unquoted would print "a|b|" and not "a b|", and the bar also keeps a
        // final newline visible.
        std::string cmd = "printf '%s|' " + plat_shell_quote(name.c_str());
        ASSERT_EQ(plat_read_command(cmd.c_str(), out), 0) << name;
        EXPECT_EQ(out, name + "|") << cmd;
    }
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(Platform, RunningCommands)
{
    EXPECT_EQ(plat_system("exit 3"), 3);
    EXPECT_EQ(plat_system("true"), 0);
    // $$ is the shell's own process number, so the shell kills itself. Death by a signal is
    // answered as 128 plus its number, here 137, as shells do.
    EXPECT_EQ(plat_system("kill -9 $$"), 128 + 9);
    EXPECT_EQ(plat_system("exec /no/such/program 2>/dev/null"), 127);

    std::string out;
    // A failing command still hands over its output, so a caller has to look at the status to know
    // that it failed.
    EXPECT_EQ(plat_read_command("echo hello; exit 5", out), 5);
    EXPECT_EQ(out, "hello\n");

    // Without a shell the arguments arrive exactly as given.
    std::string capture = dir + "out";
    // The list ends with a null pointer. A name without a slash is searched for, and neither the
    // blank, the quote, $(x) nor the star is expanded on the way.
    const char *argv[] = {"printf", "%s|%s", "a b'c$(x)", "%d *", nullptr};
    EXPECT_EQ(plat_run(argv, capture.c_str()), 0);
    EXPECT_EQ(read_file(capture), "a b'c$(x)|%d *");
    // The captured output is readable by its owner alone.
    EXPECT_EQ(unsigned(fs::status(capture).permissions()) & 0777, 0600u);
    const char *missing[] = {"/no/such/program", nullptr};
    // A program that cannot be started gives 127 here too, so this answer alone does not tell it
    // from a program that exits with 127.
    EXPECT_EQ(plat_run(missing), 127);
    const char *fails[] = {"sh", "-c", "exit 42", nullptr};
    EXPECT_EQ(plat_run(fails), 42);
}

TEST_F(Platform, ReadersWaitedForAWhileAndStopped)
{
    // Output, then silence: the wait ends without bytes; stopping the
    // program ends it at once, with the signal in its status.
    const char *argv[] = {"sh", "-c", "printf ab; exec sleep 300", nullptr};
    FILE *out;
    ASSERT_EQ(plat_open_reader(argv, out), 0);
    ASSERT_NE(out, nullptr);
    char buf[16];
    std::string got;
    int n = 0;
    // A pipe may deliver the two bytes in one read or in two, hence the loop. An error, a timeout
    // or the end of the output ends it too, and the comparison below then fails.
    while (got.size() < 2 && plat_read_wait(fileno(out), buf, sizeof buf, 10000, n) == 0 && n > 0)
        got.append(buf, size_t(n));
    EXPECT_EQ(got, "ab");
    // Both silence and the end of the output leave n at 0. The return value tells them apart:
    // PLAT_NOT_READY here, 0 for the finished program further down.
    EXPECT_EQ(plat_read_wait(fileno(out), buf, sizeof buf, 50, n), PLAT_NOT_READY);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(plat_stop_reader(out), 128 + 15);

    const char *done[] = {"true", nullptr};
    ASSERT_EQ(plat_open_reader(done, out), 0);
    EXPECT_EQ(plat_read_wait(fileno(out), buf, sizeof buf, 10000, n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(plat_close_reader(out), 0);

    // A program that cannot be started gives the reason, and no stream.
    const char *missing[] = {"/no/such/program", nullptr};
    // The failure comes from the opening call itself and not as a later exit status, and out is
    // set to null, so there is nothing to close.
    EXPECT_EQ(plat_open_reader(missing, out), ENOENT);
    EXPECT_EQ(out, nullptr);
}

// The command search takes the first runnable regular file of the name,
// an empty PATH entry being the current directory.
TEST_F(Platform, FindingPrograms)
{
    EnvGuard path_guard("PATH");
    std::string old_cwd;
    ASSERT_EQ(plat_getcwd(old_cwd), 0);
    // c stands before c/tool because it is the parent. c/tool is a directory that bears the
    // searched name.
    for (const char *d : {"a", "b", "c", "c/tool"})
        ASSERT_EQ(plat_mkdir((dir + d).c_str(), 0755), 0);
    for (const char *f : {"a/tool", "b/tool", "b/plain", "cur"})
        write_file(dir + f, "#!/bin/sh\n");
    // Only these two may be run; a/tool and b/plain keep the plain mode they were written with and
    // must be passed over.
    for (const char *f : {"b/tool", "cur"})
        ASSERT_EQ(plat_chmod((dir + f).c_str(), 0755), 0);
    ASSERT_EQ(plat_chdir(dir.c_str()), 0);
    // An empty entry can stand in the middle ("a::b"), at the end ("b:") or be the whole value,
    // and finds "./cur" each time. With b alone, cur is not found although it lies in the current
    // directory.
    const struct {
        std::string path;
        const char *name;
        std::string found; // empty: ENOENT
    } cases[] = {
        {dir + "a:" + dir + "b", "tool", dir + "b/tool"}, // a/tool may not be run
        {dir + "c:" + dir + "b", "tool", dir + "b/tool"}, // c/tool is a directory
        {dir + "b", "plain", ""},
        {dir + "a", "tool", ""},
        {dir + "a::" + dir + "b", "cur", "./cur"},
        {dir + "b:", "cur", "./cur"},
        {dir + "b", "cur", ""},
        {"", "cur", "./cur"},
    };
    for (const auto &c : cases) {
        plat_set_env("PATH", c.path.c_str());
        // A search without a hit must leave the caller's string alone, which this start value
        // makes visible.
        std::string out = "unset";
        int r = plat_find_program(c.name, out);
        EXPECT_EQ(r, c.found.empty() ? ENOENT : 0) << c.path << " " << c.name;
        EXPECT_EQ(out, c.found.empty() ? "unset" : c.found) << c.path << " " << c.name;
    }
    // Without the variable, a built-in search path has to lead to the shell.
    plat_unset_env("PATH");
    std::string sh;
    EXPECT_EQ(plat_find_program("sh", sh), 0);
    EXPECT_TRUE(sh == "/bin/sh" || sh == "/usr/bin/sh") << sh;
    plat_chdir(old_cwd.c_str());

    std::string self;
    ASSERT_EQ(plat_program_path(self), 0);
    EXPECT_EQ(self, fs::canonical("/proc/self/exe").string());
    // Tied to the name of the test program: if the build gives it another name, this line has to
    // change with it.
    EXPECT_EQ(fs::path(self).filename(), "dklib_core_platform");
    EXPECT_TRUE(plat_is_program(self.c_str()));
    // A directory usually has execute bits as well, so the mode alone would not be enough to call
    // something a program.
    EXPECT_FALSE(plat_is_program((dir + "a").c_str()));
}

TEST_F(Platform, TemporaryNames)
{
    EnvGuard g1("TMPDIR"), g2("TEMP"), g3("TMP");
    plat_unset_env("TMPDIR");
    plat_unset_env("TMP");
    // The closing slash is cut off here and expected back in the answer, which lets callers append
    // a name directly.
    plat_set_env("TEMP", dir.substr(0, dir.size() - 1).c_str());
    EXPECT_EQ(plat_temp_dir(), dir);
    plat_set_env("TMPDIR", "");   // empty counts as unset
    EXPECT_EQ(plat_temp_dir(), dir);

    std::string a, b, d;
    ASSERT_EQ(plat_make_temp_file("zt", a), 0);
    ASSERT_EQ(plat_make_temp_file("zt", b), 0);
    ASSERT_EQ(plat_make_temp_dir("zd", d), 0);
    EXPECT_NE(a, b);
    // rfind with start position 0 can match only at the beginning, so the result 0 means "starts
    // with".
    EXPECT_EQ(a.rfind(dir + "zt", 0), 0u) << a;
    EXPECT_EQ(d.rfind(dir + "zd", 0), 0u) << d;
    EXPECT_EQ(unsigned(fs::status(a).permissions()) & 0777, 0600u);
    EXPECT_EQ(unsigned(fs::status(d).permissions()) & 0777, 0700u);
    EXPECT_TRUE(fs::is_directory(d));

    plat_unset_env("TEMP");
    EXPECT_EQ(plat_temp_dir(), "/tmp/");
}

TEST_F(Platform, UsersGroupsHost)
{
    std::string name;
    ASSERT_EQ(plat_read_command("id -un", name), 0);
    // The command's output ends in a newline, which is added to the name before comparing.
    EXPECT_EQ(plat_user_name(plat_uid()) + "\n", name);
    ASSERT_EQ(plat_read_command("id -gn", name), 0);
    EXPECT_EQ(plat_group_name(plat_gid()) + "\n", name);
    // A number without an account is answered as its own digits, so a listing always has something
    // to show. The test relies on the system having no such user or group.
    EXPECT_EQ(plat_user_name(3999999), "3999999");
    EXPECT_EQ(plat_group_name(3999998), "3999998");
    std::string home;
    EXPECT_EQ(plat_user_home("root", home), 0);
    EXPECT_EQ(home, "/root");
    EXPECT_EQ(plat_user_home("no-such-user-zel", home), ENOENT);
    EXPECT_FALSE(plat_host_name().empty());
}

TEST_F(Platform, DirectoryListingSkipsDots)
{
    write_file(dir + "x", "");
    fs::create_directory(dir + "y");
    PlatDir *d;
    ASSERT_EQ(plat_open_dir(dir.c_str(), d), 0);
    std::vector<std::string> names;
    while (const char *n = plat_read_dir(d))
        names.push_back(n);
    plat_close_dir(d);
    // The system lists entries in no fixed order, so they are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(plat_open_dir((dir + "x").c_str(), d), ENOTDIR);
    EXPECT_EQ(d, nullptr);
}

// What each kind of change to a watched directory reports: every change of
// the listing, and the directory itself going away (also while it is the
// current directory, which delays the system's own report), but not a file
// read nor a change beside it in its parent.
TEST_F(Platform, WatchReportsWhatChangedInTheDirectory)
{
    using Change = void (*)(const std::string &w, const std::string &parent);
    // change is a plain function pointer, so the lambdas may capture nothing and get both
    // directories as arguments, each with its closing slash.
    struct Case {
        const char *name;
        Change change;
        unsigned bits;
    };
    // WATCH_GONE alone means that the path no longer leads to the directory while its listing
    // stayed the same, as after a move of it or of its parent. Removing it with its content gives
    // both bits, because the entry inside goes first.
    const Case cases[] = {
        {"create", [](const std::string &w, const std::string &) { write_file(w + "new", ""); }, WATCH_CHANGED},
        {"delete", [](const std::string &w, const std::string &) { fs::remove(w + "old"); }, WATCH_CHANGED},
        {"rename", [](const std::string &w, const std::string &) { fs::rename(w + "old", w + "other"); },
         WATCH_CHANGED},
        {"move in", [](const std::string &w, const std::string &p) { fs::rename(p + "x", w + "x"); },
         WATCH_CHANGED},
        {"move out", [](const std::string &w, const std::string &p) { fs::rename(w + "old", p + "old"); },
         WATCH_CHANGED},
        {"attributes",
         [](const std::string &w, const std::string &) { fs::permissions(w + "old", fs::perms::owner_read); },
         WATCH_CHANGED},
        {"written",
         [](const std::string &w, const std::string &) { std::ofstream(w + "old", std::ios::app) << "more"; },
         WATCH_CHANGED},
        {"read", [](const std::string &w, const std::string &) { std::ifstream f(w + "old"); f.get(); }, 0},
        {"beside it", [](const std::string &, const std::string &p) { fs::remove(p + "x"); }, 0},
        {"removed itself", [](const std::string &w, const std::string &) { fs::remove_all(w); },
         WATCH_CHANGED | WATCH_GONE},
        {"removed, current directory",
         [](const std::string &w, const std::string &) {
             // The directory must be empty before it can be removed, and this step accounts for
             // WATCH_CHANGED. Being the current directory then keeps it alive inside the system
             // after its name is gone.
             fs::remove(w + "old");
             fs::current_path(w);
             fs::remove(w);
         },
         WATCH_CHANGED | WATCH_GONE},
        {"moved away", [](const std::string &w, const std::string &p) { fs::rename(w, p + "moved"); }, WATCH_GONE},
        {"parent moved",
         [](const std::string &, const std::string &p) {
             // The slash is cut off so that the new name lies beside the old one: p12 becomes
             // p12-moved. With the slash it would name an entry inside the directory being moved.
             std::string from = p.substr(0, p.size() - 1);
             fs::rename(from, from + "-moved");
         },
         WATCH_GONE},
    };
    fs::path cwd = fs::current_path();
    int n = 0;
    for (const Case &c : cases) {
        // Each round has its own parent, because several changes move or remove what they were
        // given. Both files are written before the watch starts, so their creation is not
        // reported.
        std::string parent = dir + "p" + std::to_string(n++) + "/", w = parent + "w/";
        fs::create_directories(w);
        write_file(w + "old", "x");
        write_file(parent + "x", "x");
        PlatFd watch_fd;
        PlatWatch watch;
        ASSERT_EQ(plat_watch_open(watch_fd), 0);
        int fd = watch_fd.get();
        ASSERT_EQ(plat_watch_add(fd, w.c_str(), watch), 0) << w;
        EXPECT_EQ(watch.name, "w");
        unsigned what = 0;
        // A read with nothing pending returns at once with no bits.
        EXPECT_EQ(plat_watch_read(fd, watch, what), 0);
        EXPECT_EQ(what, 0u) << c.name << ": nothing happened yet";
        c.change(w, parent);
        EXPECT_EQ(plat_watch_read(fd, watch, what), 0);
        EXPECT_EQ(what, c.bits) << c.name;
        // One case leaves the process in a removed directory; without this step the following
        // rounds would start from there.
        fs::current_path(cwd);
        // Called even when the directory is gone, and must still leave the watch empty.
        plat_watch_remove(fd, watch);
        EXPECT_EQ(watch.dir, -1);
    }
}

// One descriptor, two directories: each watch hears only its own.
TEST_F(Platform, WatchKeepsTheReportsOfEachDirectoryApart)
{
    fs::create_directory(dir + "a");
    fs::create_directory(dir + "b");
    PlatFd watch_fd;
    PlatWatch a, b, none;
    ASSERT_EQ(plat_watch_open(watch_fd), 0);
    int fd = watch_fd.get();
    ASSERT_EQ(plat_watch_add(fd, (dir + "a").c_str(), a), 0);
    ASSERT_EQ(plat_watch_add(fd, (dir + "b").c_str(), b), 0);
    write_file(dir + "b/new", "");
    unsigned what = 0;
    EXPECT_EQ(plat_watch_read(fd, a, what), 0);
    EXPECT_EQ(what, 0u);
    // The read for a drew on the same descriptor, so b gets a fresh change before it is asked.
    write_file(dir + "b/newer", "");
    EXPECT_EQ(plat_watch_read(fd, b, what), 0);
    EXPECT_EQ(what, WATCH_CHANGED);
    EXPECT_EQ(plat_watch_add(fd, (dir + "b/new").c_str(), none), ENOTDIR);
    EXPECT_EQ(plat_watch_add(fd, (dir + "none").c_str(), none), ENOENT);
    PlatWatch root;
    ASSERT_EQ(plat_watch_add(fd, "/", root), 0);
    // The root has no directory above it whose reports could tell of its going, so the parent's
    // place stays empty.
    EXPECT_EQ(root.parent, -1);
}

} // namespace
