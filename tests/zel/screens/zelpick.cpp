// Picker mode on the memory console: its options taken out of the command
// line, what Enter takes or refuses, and the paths written at the end.
#include "file_list.h"

#include "console.h"
#include "zellist.h"
#include "zelfiles.h"
#include "zelloop.h"
#include "zelpick.h"
#include "zelstate.h"

#include "dkstring.h"
#include "getopt.h"
#include "platform.h"
#include "zel.h"

#include <string>
#include <vector>

namespace {

class PickerTest : public FileListTest {
protected:
    std::string out;

    void SetUp() override
    {
        FileListTest::SetUp();
        if (HasFatalFailure())
            return;
        out = dir + "/picked";
        work_path.assign((dir + "/").c_str());
        ASSERT_EQ(plat_chdir(dir.c_str()), 0);
    }

    // The command line after the picker took its options; status in status.
    static std::vector<std::string> options(std::vector<std::string> words, int &status)
    {
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        int argc = int(words.size());
        status = picker_options(argc, argv.data());
        std::vector<std::string> left;
        for (int i = 0; i < argc; i++)
            left.emplace_back(argv[size_t(i)]);
        EXPECT_EQ(argv[size_t(argc)], nullptr);
        return left;
    }

    void start(const char *option)
    {
        int status = 0;
        options({"zel", option, out}, status);
        ASSERT_EQ(status, -1);
        rescan_files(0);
    }
};

using Words = std::vector<std::string>;

TEST_F(PickerTest, OptionsAreTakenOutOfTheCommandLine)
{
    struct Case {
        Words words, left;
        bool on;
    } cases[] = {
        {{"zel", "--choose", "f", "sub"}, {"zel", "sub"}, true},
        {{"zel", "--choose=f"}, {"zel"}, true},
        {{"zel", "-i", "--choose0", "-", "-i"}, {"zel", "-i", "-i"}, true},
        // The path of -d, and what follows "--", are no options.
        {{"zel", "-d", "--choose", "-i"}, {"zel", "-d", "--choose", "-i"}, false},
        {{"zel", "-id", "--choose=f"}, {"zel", "-id", "--choose=f"}, false},
        {{"zel", "--", "--choose", "f"}, {"zel", "--", "--choose", "f"}, false},
        {{"zel", "--chooser", "f"}, {"zel", "--chooser", "f"}, false},
    };
    for (const Case &c : cases) {
        picker_reset();
        int status = 0;
        EXPECT_EQ(options(c.words, status), c.left) << c.words[1];
        EXPECT_EQ(status, -1) << c.words[1];
        EXPECT_EQ(picker_on(), c.on) << c.words[1];
    }
    int status = 0;
    options({"zel", "--choose"}, status);
    EXPECT_EQ(status, 2);
    options({"zel", "--choose", (dir + "/no/such/picked").c_str()}, status);
    EXPECT_EQ(status, 2);
}

// Enter on a directory still enters it; on a file it takes the file, and
// the paths are written only by picker_finish.
TEST_F(PickerTest, EnterTakesTheFileUnderTheCursor)
{
    subdir("sub");
    file("sub/in.txt", 1);
    start("--choose");
    EXPECT_EQ(handle_key(KC_ENTER), 1);
    EXPECT_FALSE(picker_taken());
    EXPECT_STREQ(work_path.c_text(), (dir + "/sub/").c_str());
    EXPECT_FALSE(picker_take('+')) << "+ views as always";
    handle_key(KC_ENTER);
    EXPECT_TRUE(picker_taken());
    EXPECT_EQ(read_file(out), "");
    EXPECT_EQ(picker_finish(), 0);
    EXPECT_EQ(read_file(out), dir + "/sub/in.txt\n");
}

// Once Enter has taken entries, the switches after it do not run: the
// second -i reads no key.
TEST_F(PickerTest, NothingRunsAfterThePick)
{
    file("a.txt", 1);
    start("--choose");
    push_keys({KC_ENTER});
    const char *argv[] = {"zel", "-i", "-i", nullptr};
    scan_options_reset();
    EXPECT_NO_THROW(process_command_line(3, const_cast<char **>(argv)));
    EXPECT_TRUE(picker_taken());
}

// A name holding a line feed cannot be one line: only --choose0 takes it.
TEST_F(PickerTest, LineFeedNamesNeedNulSeparation)
{
    file("two\nlines", 1);
    start("--choose");
    handle_key(KC_ENTER);
    EXPECT_FALSE(picker_taken());
    EXPECT_NE(screen_row(24).find("Picker: a name holds a line feed, which only --choose0 can hand over"),
              std::string::npos)
        << screen_row(24);
    EXPECT_EQ(picker_finish(), 1);
    EXPECT_FALSE(plat_exists(out.c_str()));

    picker_reset();
    start("--choose0");
    handle_key(KC_ENTER);
    EXPECT_TRUE(picker_taken());
    EXPECT_EQ(picker_finish(), 0);
    EXPECT_EQ(read_file(out), dir + "/two\nlines" + '\0');
}

// Members of an archive have no path of their own: Enter says so and
// views nothing.
TEST_F(PickerTest, ArchiveMembersAreNotTaken)
{
    file("member.txt", 1);
    start("--choose");
    work_mode = WM_ARCHIVE;
    EXPECT_TRUE(picker_take(KC_ENTER));
    EXPECT_FALSE(picker_taken());
    EXPECT_NE(screen_row(24).find("Picker: a member of an archive has no path to hand over"), std::string::npos)
        << screen_row(24);
    work_mode = WM_NORMAL;
}

} // namespace
