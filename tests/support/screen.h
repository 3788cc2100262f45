// Helpers for screen tests on the memory console.
//
//   start_screen(80, 25);               // memory console, con_open done
//   push_keys({KC_DOWN, KC_ENTER});
//   EXPECT_EQ(pick_box(...), 1);
//   EXPECT_EQ(screen_row(3).substr(0, 10), "  Move    ");
//   EXPECT_EQ(screen_attr(3, 3), 0x2F);
//
// A read from an empty key queue throws MemoryKeysEmpty, which the test
// framework reports as a failure of the running test.
#pragma once

#include "console.h"
#include "console_memory.h"
#include "modal.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>

struct MemoryKeysEmpty : std::runtime_error {
    MemoryKeysEmpty() : std::runtime_error("memory console: key queue empty") {}
};

// A fresh memory console of the given size, opened; replaces an earlier one.
MemoryConsole &start_screen(int width = 80, int height = 25);
MemoryConsole &screen();

void push_keys(std::initializer_list<int> keys);
void push_text(const char *text);
void push_resize(int width, int height);
// A mouse press of that kind on cell (x, y), queued as its key.
void push_mouse(MouseKind kind, int x, int y);
// The console's clock for double clicks moves on by ms at every press read
// (1000 from start_screen on: two presses are two clicks unless a test
// makes them closer).
void set_click_gap(int ms);

// Row y (1-based) as text, the whole width.
std::string screen_row(int y);
// The characters of len cells of row y from column x (the right half of a
// double-width character adds nothing).
std::string screen_text(int x, int y, int len);
int screen_attr(int x, int y);
// The attribute of every cell of [x, x + len) on row y when they agree, else -1.
int screen_attr_run(int x, int y, int len);
int cursor_x();
int cursor_y();
bool cursor_visible();

// Fixture: every test starts on a fresh 80x25 memory console, with nothing
// set to redraw beneath the menus and prompts.
class ScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_screen(80, 25);
        modal_set_backdrop(nullptr);
    }
    void TearDown() override { con_close(); }
};
