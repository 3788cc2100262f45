// UTF-8 names and typing in the real terminal: a combining accent joins its
// letter, a double-width name is cut at the right edge between two
// characters, and "café*" typed in the mask prompt arrives whole.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

const std::string zh_wen = "\xe4\xb8\xad\xe6\x96\x87"; // four cells
const std::string replacement = "\xef\xbf\xbd";         // U+FFFD

std::string repeat_text(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The row of the screen that holds text, trailing blanks dropped.
std::string row_with(const std::string &screen, const std::string &text)
{
    std::istringstream in(screen);
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos)
            return trimmed(line);
    return "";
}

class Utf8 : public testing::Test {
protected:
    Utf8()
        : t("while [ ! -e ../ready ]; do sleep 0.02; done; " ZEL_BINARY)
    {
    }

    void SetUp() override
    {
        REQUIRE_TMUX();
        ASSERT_TRUE(t.ok()) << t.error();
        const std::string w = t.work() + "/";
        write_file(w + "cafe\xcc\x81.txt", "x");           // e + combining acute
        write_file(w + "caf\xc3\xa9-cr\xc3\xa8me.txt", "x"); // precomposed
        write_file(w + "cafe.txt", "x");
        write_file(w + repeat_text(zh_wen, 30), "x");      // 120 cells
        write_file(t.dir() + "/ready", "");
        ASSERT_TRUE(t.wait_for("cafe.txt", 10000)) << t.capture();
    }

    Tmux t;
};

TEST_F(Utf8, NamesAreDrawnByCharacterAndCutByCells)
{
    std::string screen = t.capture();
    EXPECT_EQ(screen.find(replacement), std::string::npos) << screen;
    // The name gets the cells from its column to the right edge: as many
    // whole characters as fit in them, nothing after them (an odd cell
    // stays blank).
    std::string plain = row_with(screen, "cafe.txt");
    int room = 80 - (int)plain.find("cafe.txt");
    std::string fitted = repeat_text(zh_wen, room / 4) + (room % 4 >= 2 ? zh_wen.substr(0, 3) : "");
    std::string cjk = row_with(screen, zh_wen);
    EXPECT_EQ(cjk.substr(std::min(cjk.find(zh_wen), cjk.size())), fitted) << screen;
    EXPECT_EQ(cjk.find(zh_wen), plain.find("cafe.txt")) << screen;

    // The accent sits on its "e": the name takes the cells of "cafe.txt".
    std::string combined = row_with(screen, "cafe\xcc\x81.txt");
    EXPECT_EQ(combined.find("cafe\xcc\x81.txt"), plain.find("cafe.txt")) << screen;
    if (!combined.empty()) {
        EXPECT_EQ(combined.substr(combined.find("cafe")), "cafe\xcc\x81.txt");
    }

    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// The two bytes of "é" reach the prompt as one character; the mask then
// matches it as one character.
TEST_F(Utf8, TypedCharactersInTheMaskPrompt)
{
    t.send_keys("f");
    // The field covers the header's right end but for its last two cells.
    ASSERT_TRUE(t.wait_for("Mask: *" + std::string(71, ' ') + "lp")) << t.capture();
    t.send_text("caf\xc3\xa9*");
    ASSERT_TRUE(t.wait_for("Mask: caf\xc3\xa9*" + std::string(67, ' ') + "lp")) << t.capture();
    t.send_keys("BSpace BSpace");
    ASSERT_TRUE(t.wait_for("Mask: caf" + std::string(69, ' ') + "lp")) << t.capture();
    t.send_text("\xc3\xa9*");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("1 of     1")) << t.capture();
    ASSERT_TRUE(t.wait_for("Mask: caf\xc3\xa9*")) << t.capture();
    std::string screen = t.capture();
    EXPECT_NE(screen.find("caf\xc3\xa9-cr\xc3\xa8me.txt"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("cafe"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(replacement), std::string::npos) << screen;

    // "?" takes the two bytes of "é" as its one character.
    t.send_keys("f");
    t.send_text("caf?-*");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Mask: caf?-*" + std::string(47, ' ') + "ZEL 3.01")) << t.capture();
    ASSERT_TRUE(t.wait_for("1 of     1")) << t.capture();
    EXPECT_NE(t.capture().find("caf\xc3\xa9-cr\xc3\xa8me.txt"), std::string::npos) << t.capture();

    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

} // namespace
