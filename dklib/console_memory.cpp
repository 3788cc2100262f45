/*
 * Keeps a character screen in memory and plays back queued keys, so console code can run without a
 * terminal. con_use_memory installs the console as the backend; writes then fill a row-by-row
 * vector of cells at a cursor counted from 1, and cell and row read them back. Keys are pushed
 * beforehand and read_key takes them in order, calling the hook when none is left.
 */
#include "console_memory.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void default_empty_hook()
{
    std::fprintf(stderr, "memory console: key queue empty\n");
    std::fflush(stderr);
    std::exit(3);
}

MemoryEmptyHook g_empty_hook = default_empty_hook;
std::unique_ptr<MemoryConsole> g_memory;

const MemCell blank_cell = {' ', 0x07};

} // namespace

void memory_console_set_empty_hook(MemoryEmptyHook hook)
{
    g_empty_hook = hook ? hook : default_empty_hook;
}

// The returned pointer belongs to g_memory and dies with the next call, which replaces the
// console.
MemoryConsole *con_use_memory(int width, int height)
{
    // The old console stays the backend until the new one is in place.
    auto fresh = std::make_unique<MemoryConsole>(width, height);
    con_set_backend(fresh.get());
    g_memory = std::move(fresh);
    return g_memory.get();
}

MemoryConsole *memory_console()
{
    return g_memory.get();
}

MemoryConsole::MemoryConsole(int width, int height)
    : w_(width), h_(height), cells_(size_t(width) * height, blank_cell)
{
}

void MemoryConsole::open()
{
    open_ = true;
}

void MemoryConsole::close()
{
    open_ = false;
}

const MemCell &MemoryConsole::cell(int x, int y) const
{
    static const MemCell outside = {0, 0};
    if (x < 1 || y < 1 || x > w_ || y > h_)
        return outside;
    return cells_[size_t(y - 1) * w_ + (x - 1)];
}

std::string MemoryConsole::row(int y) const
{
    std::string s;
    for (int x = 1; x <= w_; x++)
        s += char(cell(x, y).ch);
    return s;
}

void MemoryConsole::newline()
{
    if (y_ < h_) {
        y_++;
        return;
    }
    // Past the bottom row the screen scrolls up one row.
    cells_.erase(cells_.begin(), cells_.begin() + w_);
    cells_.insert(cells_.end(), size_t(w_), blank_cell);
}

void MemoryConsole::put_cell(unsigned char c)
{
    if (x_ >= 1 && y_ >= 1 && x_ <= w_ && y_ <= h_)
        cells_[size_t(y_ - 1) * w_ + (x_ - 1)] = {c, attr_};
    // The cursor wraps right after the last column: on a 3 by 2 screen a byte put at (3, 2)
    // scrolls the rows up and leaves the cursor at (1, 2).
    x_++;
    if (x_ > w_) {
        x_ = 1;
        newline();
    }
}

void MemoryConsole::write(const char *text, int len)
{
    for (int i = 0; i < len; i++) {
        unsigned char c = (unsigned char)text[i];
        if (c == '\r')
            x_ = 1;
        else if (c == '\n')
            newline();
        else
            put_cell(c);
    }
}

void MemoryConsole::clear_eol()
{
    if (y_ < 1 || y_ > h_)
        return;
    for (int x = x_ < 1 ? 1 : x_; x <= w_; x++)
        cells_[size_t(y_ - 1) * w_ + (x - 1)] = {' ', attr_};
}

void MemoryConsole::clear()
{
    for (MemCell &c : cells_)
        c = {' ', attr_};
}

void MemoryConsole::resize(int w, int h)
{
    std::vector<MemCell> grown(size_t(w) * h, blank_cell);
    for (int y = 1; y <= h && y <= h_; y++)
        for (int x = 1; x <= w && x <= w_; x++)
            grown[size_t(y - 1) * w + (x - 1)] = cell(x, y);
    cells_.swap(grown);
    // The size changes only after the copy, since cell finds the old cells by the old width.
    w_ = w;
    h_ = h;
}

int MemoryConsole::read_key()
{
    if (keys_.empty()) {
        g_empty_hook();
        // A hook may leave by an exception; if it returns, the process ends here, because front
        // needs a queued key.
        std::exit(3);
    }
    Queued q = keys_.front();
    keys_.pop_front();
    // The screen changes size when the key is read, not when it is pushed. A resize code from
    // push_key carries width 0 and keeps the size.
    if (q.key == KC_RESIZE && q.w > 0)
        resize(q.w, q.h);
    return q.key;
}

void MemoryConsole::push_key(int key)
{
    keys_.push_back({key, 0, 0});
}

void MemoryConsole::push_keys(std::initializer_list<int> keys)
{
    for (int k : keys)
        push_key(k);
}

void MemoryConsole::push_text(const char *text)
{
    // Bytes go in as signed char, so 0xC3 is queued as -61, the form in which key_gather takes
    // typed UTF-8.
    for (const char *p = text; *p; p++)
        push_key((signed char)*p);
}

void MemoryConsole::push_resize(int width, int height)
{
    keys_.push_back({KC_RESIZE, width, height});
}
