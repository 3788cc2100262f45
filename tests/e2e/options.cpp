#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// The SGR parameters of a captured screen (tmux capture -e), in order.
std::vector<std::vector<int>> sgr_codes(const std::string &screen)
{
    std::vector<std::vector<int>> out;
    for (size_t at = screen.find("\x1b["); at != std::string::npos; at = screen.find("\x1b[", at + 2)) {
        size_t end = screen.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || screen[end] != 'm')
            continue;
        std::vector<int> params;
        std::istringstream in(screen.substr(at + 2, end - at - 2));
        std::string p;
        while (std::getline(in, p, ';'))
            params.push_back(p.empty() ? 0 : std::stoi(p));
        out.push_back(params);
    }
    return out;
}

// Codes that set a colour other than the terminal's own (39 and 49 are
// the terminal's default foreground and background).
int colour_codes(const std::string &screen)
{
    int n = 0;
    for (const std::vector<int> &params : sgr_codes(screen))
        for (int v : params)
            n += (v >= 30 && v <= 38) || (v >= 40 && v <= 48) || (v >= 90 && v <= 97) || (v >= 100 && v <= 107);
    return n;
}

bool has_code(const std::string &screen, int code)
{
    for (const std::vector<int> &params : sgr_codes(screen))
        for (int v : params)
            if (v == code)
                return true;
    return false;
}

// The foreground and background hue (0-7, the ANSI order; -1 the
// terminal's default) in effect where text starts on its row.
std::pair<int, int> hues_at(const std::string &screen, const std::string &text)
{
    std::string line = row_with(screen, text);
    std::string before = line.substr(0, line.find(text));
    int fg = -1, bg = -1;
    for (const std::vector<int> &params : sgr_codes(before))
        for (int v : params) {
            if (v == 0 || v == 39)
                fg = -1;
            if (v == 0 || v == 49)
                bg = -1;
            if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
                fg = v % 10;
            if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107))
                bg = v % 10;
        }
    return {fg, bg};
}

}  // namespace

// With the usual LS_COLORS (directories bold blue) the cursor on a
// directory is not blue on its blue bar.
TEST(OptionsE2E, CursorOnABlueDirectoryIsReadable)
{
    REQUIRE_TMUX();
    TmuxOptions o;
    o.env.push_back("LS_COLORS=di=01;34:ex=01;32");
    Tmux t(std::string("mkdir sub && touch file && ") + ZEL_BINARY, o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for(">> sub", 10000)) << t.capture();
    std::string screen = t.capture(true);
    auto [fg, bg] = hues_at(screen, ">> sub");
    EXPECT_NE(fg, bg) << row_with(screen, ">> sub");
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0) << t.capture();
}

// NO_COLOR: no colour anywhere (header, directories, status lines, menus),
// while bold and reverse video still mark the headings, the cursor and the
// menu bars.
TEST(OptionsE2E, NoColorMeansNoColourAtAll)
{
    REQUIRE_TMUX();
    for (bool no_color : {false, true}) {
        TmuxOptions o;
        o.env.push_back("LS_COLORS=di=01;34");
        if (no_color)
            o.env.push_back("NO_COLOR=1");
        Tmux t(std::string("mkdir sub && touch file && ") + ZEL_BINARY, o);
        ASSERT_TRUE(t.ok()) << t.error();
        ASSERT_TRUE(t.wait_for(">> sub", 10000)) << t.capture();
        std::string list = t.capture(true);
        t.send_keys("o");
        ASSERT_TRUE(t.wait_for("Options/Toggles", 5000)) << t.capture();
        std::string menu = t.capture(true);
        if (no_color) {
            EXPECT_EQ(colour_codes(list), 0) << list;
            EXPECT_EQ(colour_codes(menu), 0) << menu;
            EXPECT_TRUE(has_code(list, 1)) << list;
            EXPECT_TRUE(has_code(menu, 7)) << menu;
        } else {
            EXPECT_GT(colour_codes(list), 0) << list;
        }
        t.send_keys("Enter");
        t.send_keys("q");
        EXPECT_EQ(t.wait_exit(5000), 0) << t.capture();
    }
}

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
