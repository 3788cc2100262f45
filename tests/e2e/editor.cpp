// The internal editor in a real terminal: I edits the current file, V the
// configuration file; keys arrive through the terminal's own codes.
#include "tmux.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The program starts once the fixture has written the file "ready".
std::string zel_command()
{
    return "while [ ! -e ../ready ]; do sleep 0.02; done; " ZEL_BINARY;
}

// Replaces what the file held. The stream closes on return, so the data is written before the test
// goes on to create "ready". The directory must already exist.
void put(const std::string &path, const std::string &data)
{
    std::ofstream f(path, std::ios::binary);
    f << data;
}

// Polls every 50 ms, because the program writes the file in its own time after a key. The whole
// content is compared, so a half-written file counts as not yet there. With the default of 5000 it
// reads up to 101 times, at 0 and at 5000 included.
bool wait_file(const std::string &path, const std::string &want, int ms = 5000)
{
    for (int t = 0; t <= ms; t += 50) {
        if (Tmux::read_file(path) == want)
            return true;
        Tmux::sleep_ms(50);
    }
    return false;
}

TEST(EditorE2E, EditSaveAndReopen)
{
    REQUIRE_TMUX();
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    // A CRLF line end, a tab and trailing blanks in one file: the save below writes LF, keeps the
    // tab and drops the blanks.
    put(t.work() + "/notes.txt", "hello\r\n\tsecond   \n");
    put(t.dir() + "/ready", "");
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();

    t.send_keys("i");
    ASSERT_TRUE(t.wait_for("PekEditor v3.00 | ---- |   0% | Line:    1 of    2")) << t.capture();
    // The tab is shown as eight columns of blanks.
    EXPECT_NE(t.capture().find("        second"), std::string::npos) << t.capture();
    t.send_keys("End");
    t.send_text(" world");
    t.send_keys("F2");
    ASSERT_TRUE(t.wait_for("File saved ok")) << t.capture();
    EXPECT_TRUE(wait_file(t.work() + "/notes.txt", "hello world\n\tsecond\n")) << t.capture();
    // The text was just saved, so Escape leaves without the question that the next test gets.
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();

    // Again: Alt+S finds with case, Ctrl+X saves and leaves.
    t.send_keys("i");
    ASSERT_TRUE(t.wait_for("hello world")) << t.capture();
    // A terminal sends Alt+S as Escape directly followed by s, so both go in one call.
    t.send_keys("Escape s");
    ASSERT_TRUE(t.wait_for("Find (case sense): ")) << t.capture();
    t.send_text("sec");
    t.send_keys("Enter");
    // The tab fills columns 1 to 8, so the match "sec" begins at column 9. The cursor stands at
    // its start, and "2nd " is therefore inserted before "second".
    ASSERT_TRUE(t.wait_for("Line:    2 of    2 |   9+ INS")) << t.capture();
    t.send_text("2nd ");
    t.send_keys("C-x");
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
    EXPECT_TRUE(wait_file(t.work() + "/notes.txt", "hello world\n\t2nd second\n")) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

TEST(EditorE2E, UnsavedChangesAskBeforeLeaving)
{
    REQUIRE_TMUX();
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    put(t.work() + "/a.txt", "keep\n");
    put(t.dir() + "/ready", "");
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
    t.send_keys("i");
    ASSERT_TRUE(t.wait_for("PekEditor v3.00")) << t.capture();
    t.send_text("x");
    ASSERT_TRUE(t.wait_for("MOD!")) << t.capture();
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("File is modified! Press: <S> Save, <Q> Quit, <ESC> Cancel")) << t.capture();
    // Another key: the modified flag and the key's code, still waiting.
    t.send_text("x");
    // 120 is the character code of x. The question ignores a key it does not offer, so the q below
    // still answers it.
    ASSERT_TRUE(t.wait_for("| 1 120 ")) << t.capture();
    // Here q quits the editor without saving, which the unchanged "keep" proves; the later q ends
    // the program itself.
    t.send_keys("q");
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/a.txt"), "keep\n");
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

TEST(EditorE2E, EscapeStopsAPipeThatNeverEnds)
{
    REQUIRE_TMUX();
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    put(t.work() + "/a.txt", "");
    put(t.dir() + "/ready", "");
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
    t.send_keys("i");
    ASSERT_TRUE(t.wait_for("PekEditor v3.00 | ---- ")) << t.capture();
    t.send_keys("C-w");
    ASSERT_TRUE(t.wait_for("Command to pipe in: ")) << t.capture();
    // One line without end; the marker file (beside the work directory,
    // where the command runs) says that output is waiting.
    std::string marker = t.dir() + "/piping";
    // The printf comes before the touch, so one x is already in the pipe when the marker appears.
    // After it, tr strips the newlines from yes, and the output goes on as a single line that
    // never ends.
    t.send_text("printf x; touch ../piping; yes x | tr -d '\\n'");
    t.send_keys("Enter");
    bool started = false;
    // Up to 200 looks, 50 ms apart, so about 10 seconds. Escape must wait for the marker, or it
    // could arrive before the command has given any output.
    for (int ms = 0; ms < 10000 && !started; ms += 50) {
        started = std::ifstream(marker).good();
        Tmux::sleep_ms(50);
    }
    ASSERT_TRUE(started) << t.capture();
    t.send_keys("Escape");
    // The text read so far stays, on one line.
    ASSERT_TRUE(t.wait_for("PekEditor v3.00 | MOD! | ", 10000)) << t.capture();
    EXPECT_TRUE(t.wait_for("Line:    1 of    1")) << t.capture();
    EXPECT_TRUE(t.wait_for(std::string(40, 'x'))) << t.capture();
    // Ctrl+C leaves without saving although the text is modified, so the file is still empty
    // below.
    t.send_keys("C-c");
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/a.txt"), "");
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

TEST(EditorE2E, ConfigurationKeyOpensTheInternalEditor)
{
    REQUIRE_TMUX();
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    // The user's own configuration, so that no shipped one is chosen.
    std::string cfg = t.home() + "/_zel/zel.cfg";
    // put() makes no directories, so the one for the configuration is made first.
    ASSERT_EQ(std::system(("mkdir -p '" + t.home() + "/_zel'").c_str()), 0);
    put(cfg, "# mine\n");
    put(t.dir() + "/ready", "");
    ASSERT_TRUE(t.wait_for("ZEL 3.01 <H> for help")) << t.capture();
    t.send_keys("v");
    ASSERT_TRUE(t.wait_for("PekEditor v3.00 | ---- |   0% | Line:    1 of    1")) << t.capture();
    EXPECT_NE(t.capture().find("# mine"), std::string::npos) << t.capture();
    // The cursor starts at the top left, so the text goes in front of "# mine" and Enter then
    // pushes that onto a line of its own.
    t.send_text("# made in the editor");
    t.send_keys("Enter");
    t.send_keys("C-x");
    // Ctrl+X saves and leaves in one key, so the file is polled before the main screen is awaited.
    EXPECT_TRUE(wait_file(cfg, "# made in the editor\n# mine\n")) << t.capture();
    ASSERT_TRUE(t.wait_for("ZEL 3.01 <H> for help")) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

} // namespace
