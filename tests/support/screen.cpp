/*
 * Queues input for, and reads cells back from, the one current memory console. start_screen
 * installs a throwing empty-queue hook and a counting clock before it opens the console; the other
 * helpers reach it through screen(), which starts one at the default size when there is none.
 */
#include "screen.h"

namespace {

[[noreturn]] void throw_empty()
{
    throw MemoryKeysEmpty();
}

long long clock_now = 0;
int click_gap = 1000;

long long test_clock()
{
    // Time moves only when it is asked for: from zero with a gap of 1000, two calls return 1000
    // and 2000. start_screen does not reset the counter.
    clock_now += click_gap;
    return clock_now;
}

} // namespace

void set_click_gap(int ms)
{
    click_gap = ms;
}

void push_mouse(MouseKind kind, int x, int y)
{
    screen().push_key(mouse_key(kind, x, y));
}

MemoryConsole &start_screen(int width, int height)
{
    memory_console_set_empty_hook(throw_empty);
    set_click_gap(1000);
    con_set_mouse_clock(test_clock);
    MemoryConsole *m = con_use_memory(width, height);
    con_open();
    return *m;
}

MemoryConsole &screen()
{
    MemoryConsole *m = memory_console();
    if (!m)
        m = &start_screen();
    return *m;
}

void push_keys(std::initializer_list<int> keys)
{
    screen().push_keys(keys);
}

void push_text(const char *text)
{
    screen().push_text(text);
}

void push_resize(int width, int height)
{
    screen().push_resize(width, height);
}

std::string screen_row(int y)
{
    return screen().row(y);
}

std::string screen_text(int x, int y, int len)
{
    std::string s;
    for (int i = 0; i < len; i++)
        s += screen().text(x + i, y);
    return s;
}

int screen_attr(int x, int y)
{
    return screen().attr(x, y);
}

int screen_attr_run(int x, int y, int len)
{
    // A len of 0 or 1 compares nothing further and gives this cell's attribute.
    int a = screen().attr(x, y);
    for (int i = 1; i < len; i++)
        if (screen().attr(x + i, y) != a)
            return -1;
    return a;
}

int cursor_x()
{
    return screen().where_x();
}

int cursor_y()
{
    return screen().where_y();
}

bool cursor_visible()
{
    return screen().cursor_visible();
}
