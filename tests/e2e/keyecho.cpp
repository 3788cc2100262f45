// The ncurses backend in a real terminal: keys sent through tmux arrive with
// their key codes, a resize arrives as the redraw code, colours reach the
// screen.
#include "tmux.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string keyecho = std::string(ZEL_BUILD_DIR) + "/tests/keyecho";

// What a captured screen holds on the row of position at before it: the
// escape sequences in force where a word starts.
std::string row_before(const std::string &screen, size_t at)
{
    size_t row = screen.rfind('\n', at);
    size_t start = row == std::string::npos ? 0 : row + 1;
    return screen.substr(start, at - start);
}

struct KeyCase {
    std::string keys; // tmux send-keys words, or "hex:.." for raw bytes
    std::string expect;
};

std::vector<KeyCase> key_cases()
{
    std::vector<KeyCase> cases;
    for (int n = 1; n <= 10; n++) {
        std::string f = "F" + std::to_string(n);
        cases.push_back({f, std::to_string(1058 + n)});
        cases.push_back({"S-" + f, std::to_string(1083 + n)});
        cases.push_back({"C-" + f, std::to_string(1093 + n)});
        cases.push_back({"M-" + f, std::to_string(1103 + n)});
    }
    const KeyCase named[] = {
        {"Up", "1072"},     {"Down", "1080"},   {"Left", "1075"}, {"Right", "1077"},
        {"Home", "1071"},   {"End", "1079"},    {"PPage", "1073"}, {"NPage", "1081"},
        {"IC", "1082"},     {"DC", "1083"},     {"BSpace", "8"},  {"C-h", "8"},
        {"Enter", "13"},    {"hex:0a", "13"},   {"Tab", "9"},     {"Escape", "27"},
        {"Space", "32"},    {"a", "97"},        {"Z", "90"},      {"hex:e4", "-28"},
        {"Escape -", "1130"}, {"Escape =", "1131"},
    };
    cases.insert(cases.end(), std::begin(named), std::end(named));
    const char *alt_rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int alt_first[] = {1016, 1030, 1044};
    for (int r = 0; r < 3; r++)
        for (int i = 0; alt_rows[r][i]; i++)
            cases.push_back({std::string("Escape ") + alt_rows[r][i],
                             std::to_string(alt_first[r] + i)});
    for (int d = 1; d <= 9; d++)
        cases.push_back({"Escape " + std::to_string(d), std::to_string(1119 + d)});
    cases.push_back({"Escape 0", "1129"});
    for (char c = 'a'; c <= 'z'; c++) {
        // Ctrl+J is the line feed, which counts as Enter.
        int code = c == 'j' ? 13 : c - 'a' + 1;
        cases.push_back({std::string("C-") + c, std::to_string(code)});
    }
    return cases;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        lines.push_back(l);
    return lines;
}

// Sends one key and waits until keyecho has logged one more line; returns
// that line ("<none>" on timeout).
std::string press(Tmux &t, const std::string &out, const std::string &keys, size_t seen)
{
    if (keys.rfind("hex:", 0) == 0)
        t.send_hex(keys.substr(4));
    else
        t.send_keys(keys);
    for (int i = 0; i < 150; i++) {
        std::vector<std::string> lines = lines_of(Tmux::read_file(out));
        if (lines.size() > seen)
            return lines[seen];
        Tmux::sleep_ms(10);
    }
    return "<none>";
}

class KeyEcho : public testing::TestWithParam<const char *> {};

TEST_P(KeyEcho, EveryNamedKeyArrivesWithItsCode)
{
    REQUIRE_TMUX();
    TmuxOptions o;
    o.term = GetParam();
    Tmux t(keyecho + " keys.log", o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("keyecho ready")) << t.capture();
    const std::string out = t.work() + "/keys.log";

    size_t seen = 0;
    for (const KeyCase &k : key_cases()) {
        EXPECT_EQ(press(t, out, k.keys, seen), k.expect) << "keys: " << k.keys;
        seen++;
    }

    t.resize(100, 30);
    std::string line = "<none>";
    for (int i = 0; i < 200 && line == "<none>"; i++) {
        std::vector<std::string> lines = lines_of(Tmux::read_file(out));
        if (lines.size() > seen)
            line = lines[seen];
        else
            Tmux::sleep_ms(10);
    }
    EXPECT_EQ(line, "1900 100x30");

    t.send_keys("C-x C-c");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

INSTANTIATE_TEST_SUITE_P(Terms, KeyEcho, testing::Values("xterm-256color", "screen-256color"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('-'));
                         });

// Reports that arrive together (a turn of the wheel, a quick double click)
// each come through as their own key, in either form of report, and
// nothing of them is ever taken for typed keys.
TEST_P(KeyEcho, MouseReportsArriveWholeAndEachOnItsOwn)
{
    REQUIRE_TMUX();
    TmuxOptions o;
    o.term = GetParam();
    o.width = 250;
    o.env.push_back("KEYECHO_MOUSE=1");
    Tmux t(keyecho + " keys.log", o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("keyecho ready")) << t.capture();
    EXPECT_EQ(t.pane_format("#{mouse_standard_flag}#{mouse_sgr_flag}"), "11");
    t.send_text("\x1b[<65;3;4M\x1b[<65;3;4M\x1b[<64;3;4M"
                "\x1b[<0;240;7M\x1b[<0;240;7m\x1b[<0;240;7M\x1b[<0;240;7m"
                "\x1b[<2;1;1M\x1b[<2;1;1mx");
    t.send_hex("1b 5b 4d 20 ff 30 1b 5b 4d 23 ff 30 79");
    const std::vector<std::string> want = {
        "mouse 5 3 4", "mouse 5 3 4", "mouse 4 3 4", "mouse 0 240 7", "mouse 3 240 7",
        "mouse 2 1 1", "120", "mouse 0 223 16", "121",
    };
    const std::string out = t.work() + "/keys.log";
    for (int i = 0; i < 300 && lines_of(Tmux::read_file(out)).size() < want.size(); i++)
        Tmux::sleep_ms(10);
    EXPECT_EQ(lines_of(Tmux::read_file(out)), want);
    t.send_keys("C-x C-c");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
    EXPECT_EQ(t.pane_format("#{mouse_any_flag}#{mouse_sgr_flag}"), "00");
}

// Starts keyecho in a terminal of the given kind and answers the colour
// escapes that stand before its "BLUE" cell (written with attribute 0x1F).
void escapes_before_blue(Tmux &t, std::string &before)
{
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("keyecho ready")) << t.capture();
    std::string screen = t.capture(true);
    size_t at = screen.find("BLUE");
    ASSERT_NE(at, std::string::npos) << screen;
    before = row_before(screen, at);
}

TEST(KeyEchoColours, AttributeOneFIsBrightWhiteOnBlue)
{
    REQUIRE_TMUX();
    Tmux t(keyecho);
    std::string before;
    ASSERT_NO_FATAL_FAILURE(escapes_before_blue(t, before));
    bool bright_white = before.find("97") != std::string::npos
                     || before.find("38;5;15") != std::string::npos;
    bool blue_bg = before.find("44") != std::string::npos
                || before.find("48;5;4m") != std::string::npos
                || before.find("48;5;4;") != std::string::npos;
    EXPECT_TRUE(bright_white && blue_bg) << "escapes before the cell: " << before;
    t.send_keys("C-x C-c");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(KeyEchoExit, AssertionMessageAppearsOnTheRestoredTerminal)
{
    REQUIRE_TMUX();
    Tmux t(keyecho);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("keyecho ready")) << t.capture();
    t.send_keys("C-x C-a");
    EXPECT_EQ(t.wait_exit(), 1);
    // tmux may still be reading the last output when the status is known.
    EXPECT_TRUE(t.wait_for("Assertion failed at keyecho line", 3000, true)) << t.capture_history();
    // The full screen is gone: the message is on the normal screen.
    std::string screen = t.capture_history();
    EXPECT_EQ(screen.find("keyecho ready"), std::string::npos) << screen;
}

TEST(KeyEchoColours, EightColourTerminalShowsBrightAsBold)
{
    REQUIRE_TMUX();
    TmuxOptions o;
    o.term = "xterm"; // 8 colours, 64 pairs
    Tmux t(keyecho, o);
    std::string before;
    ASSERT_NO_FATAL_FAILURE(escapes_before_blue(t, before));
    EXPECT_NE(before.find("44"), std::string::npos) << before;
    EXPECT_NE(before.find("\x1b[1m"), std::string::npos) << before;
    t.send_keys("C-x C-c");
    EXPECT_EQ(t.wait_exit(), 0);
}

} // namespace
