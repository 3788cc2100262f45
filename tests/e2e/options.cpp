#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "tmux.h"

namespace {

// The row of the capture that holds text, or "".
std::string row_with(const std::string &screen, const std::string &text)
{
    std::istringstream in(screen);
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos)
            return line;
    return "";
}

bool wait_file(const std::string &path, size_t size, int timeout_ms)
{
    for (int t = 0; t < timeout_ms; t += 50) {
        if (Tmux::read_file(path).size() == size)
            return true;
        Tmux::sleep_ms(50);
    }
    return false;
}

}  // namespace

// A toggle changed in the menu is saved at exit and is back at the next start.
TEST(OptionsE2E, ToggleSurvivesRestart)
{
    REQUIRE_TMUX();
    // The program runs twice in the same pane, the second start after the first quits.
    Tmux t(std::string(ZEL_BINARY) + "; " + ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    const std::string opt_file = t.home() + "/_zel/zel.opt";

    t.send_keys("o");
    ASSERT_TRUE(t.wait_for("Options/Toggles", 5000)) << t.capture();
    EXPECT_NE(row_with(t.capture(), "Time Type").find("MODIFY"), std::string::npos) << t.capture();
    t.send_keys("7");
    ASSERT_TRUE(t.wait_for("ACCESS", 5000)) << t.capture();
    t.send_keys("Enter");
    t.send_keys("q");

    ASSERT_TRUE(wait_file(opt_file, 7328, 5000)) << t.capture();
    std::string data = Tmux::read_file(opt_file);
    int32_t time_type;
    std::memcpy(&time_type, data.data() + 6692, 4);
    EXPECT_EQ(time_type, 2);

    // Second run: no warning about the options file, and the menu shows ACCESS.
    Tmux::sleep_ms(300);
    t.send_keys("o");
    ASSERT_TRUE(t.wait_for("Options/Toggles", 5000)) << t.capture();
    std::string screen = t.capture();
    EXPECT_NE(row_with(screen, "Time Type").find("ACCESS"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("warning: bad zel.options file"), std::string::npos) << screen;
    t.send_keys("Enter");
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0) << t.capture();
}
