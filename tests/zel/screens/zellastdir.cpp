// The directory handed over at exit: --cwd-file taken out of the command
// line, and what is written into it and into the file of ZEL_LASTDIR.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform.h"
#include "program_state.h"
#include "zellastdir.h"

#include <string>
#include <vector>

namespace {

// Checks how the directory at exit gets from the command line and the work path into the files
// that receive it. take_cwd_file strips the option from the arguments, stores the file name in the
// global last_dir and empties the file. Later write_last_dir writes a directory, and
// hand_over_work_path writes the work path only if nothing was handed over before. The fixture
// resets the program state around each test.
class LastDirTest : public testing::Test {
protected:
    ScratchDir scratch{"zel-lastdir-"};
    std::string dir = scratch.path() + "/";
    EnvGuard lastdir_env{"ZEL_LASTDIR"};

    void SetUp() override
    {
        reset_program_state();
        ASSERT_TRUE(scratch.made());
        // A value inherited from the shell that runs the tests would otherwise name a real file to
        // write to.
        plat_unset_env("ZEL_LASTDIR");
    }
    void TearDown() override { reset_program_state(); }

    // The arguments after take_cwd_file, space separated, with its status
    // and message in front.
    static std::string taken(std::vector<std::string> words)
    {
        std::vector<char *> argv;
        // The pointers refer to the strings in words, which is passed by value so that it can be
        // modified and outlives the call.
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        int argc = int(words.size());
        testing::internal::CaptureStderr();
        int r = take_cwd_file(argc, argv.data());
        std::string out = std::to_string(r) + " " + testing::internal::GetCapturedStderr() + "|";
        for (int i = 0; i < argc; i++)
            out += std::string(argv[i]) + " ";
        // The shortened list must still end in a null pointer: with two of six arguments taken
        // out, argc is 4 and argv[4] has to be null.
        return out + (argv[argc] ? "(not ended)" : "");
    }
};

TEST_F(LastDirTest, CwdFileIsTakenOutOfTheCommandLine)
{
    std::string f = dir + "cwd", g = dir + "other";
    const struct {
        std::vector<std::string> args;
        std::string want, file;
    } cases[] = {
        {{"zel", "--cwd-file", f, "-d", "x", "-i"}, "0 |zel -d x -i ", f},
        {{"zel", "-i", "--cwd-file=" + f}, "0 |zel -i ", f},
        {{"zel", "--cwd-file", g, "path", "--cwd-file=" + f}, "0 |zel path ", f},
        {{"zel", "--", "--cwd-file", f}, "0 |zel -- --cwd-file " + f + " ", ""},
        {{"zel", "--cwd-filer", "--cwd"}, "0 |zel --cwd-filer --cwd ", ""},
        {{"zel", "-d", "x"}, "0 |zel -d x ", ""},
        {{"zel", "--cwd-file"}, "2 zel: --cwd-file needs a file name\ntry zel --help\n|", ""},
        {{"zel", "--cwd-file="}, "2 zel: --cwd-file needs a file name\ntry zel --help\n|", ""},
        {{"zel", "--cwd-file", dir + "none/cwd"},
         "2 zel: --cwd-file " + dir + "none/cwd: No such file or directory\n|", dir + "none/cwd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        last_dir = LastDir{};
        // Filled again for each case, because an earlier one may have emptied it.
        write_file(f, "old text");
        std::string got = taken(c.args);
        // Only the beginning is compared, since on an error the arguments still follow the bar.
        EXPECT_EQ(got.substr(0, c.want.size()), c.want);
        EXPECT_EQ(last_dir.cwd_file, c.file);
        // Emptied at once: a name that cannot be written fails before the
        // screen opens.
        EXPECT_EQ(read_file(f), c.file == f ? "" : "old text");
    }
}

TEST_F(LastDirTest, LeavingWinsOverTheWorkPathAtTheEnd)
{
    std::string cwd = dir + "cwd", env = dir + "env";
    last_dir.cwd_file = cwd;
    plat_set_env("ZEL_LASTDIR", env.c_str());
    const struct {
        const char *left; // what a leaving key wrote, or none
        const char *work_path;
        const char *want;
    } cases[] = {
        {nullptr, "/srv/files/", "/srv/files"},
        {nullptr, "/", "/"},
        {"/start", "/srv/files/", "/start"},
        {"/a", "/a/b/", "/a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.want);
        // Cleared so that each case starts as if nothing had been written yet.
        last_dir.handed = false;
        write_file(cwd, "");
        write_file(env, "");
        if (c.left)
            write_last_dir(c.left);
        // Has no effect after write_last_dir, so /start stays in the third case. Otherwise the
        // trailing slash is cut, /srv/files/ becoming /srv/files, but a lone / is kept.
        hand_over_work_path(c.work_path);
        EXPECT_EQ(read_file(cwd), c.want);
        EXPECT_EQ(read_file(env), c.want);
    }
}

} // namespace
