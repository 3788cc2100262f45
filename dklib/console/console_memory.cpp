/*
 * Plays a terminal on a grid of cells and feeds the console from a scripted queue. Output runs
 * from write() through put_glyph() to set_cell(), which keep the cursor and the halves of
 * double-width characters consistent. Keys, ready events and pauses share one queue, so their
 * order is kept: wait() and read_key() work from its front, and pass_event() carries out what is
 * not a key. The clock moves only with pauses.
 */
#include "console_memory.h"

#include "console.h"
#include "dkstring.h"
#include "textcells.h"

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

const MemCell blank_cell = {' ', PLAIN_ATTR, " ", false};

} // namespace

void memory_console_set_empty_hook(MemoryEmptyHook hook)
{
    // Null brings back the default, so read_key() can call the hook without a check.
    g_empty_hook = hook ? hook : default_empty_hook;
}

MemoryConsole *con_use_memory(int width, int height)
{
    // The old console stays the backend until the new one is in place.
    auto fresh = std::make_unique<MemoryConsole>(width, height);
    con_set_backend(fresh.get());
    // The assignment destroys the earlier console, so a pointer kept from a previous call is
    // invalid from here on.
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
    static const MemCell outside = {0, 0, std::string(), false};
    if (x < 1 || y < 1 || x > w_ || y > h_)
        return outside;
    return cells_[size_t(y - 1) * w_ + (x - 1)];
}

std::string MemoryConsole::text(int x, int y) const
{
    const MemCell &c = cell(x, y);
    return c.right_half ? std::string() : c.text;
}

std::string MemoryConsole::row(int y) const
{
    std::string s;
    for (int x = 1; x <= w_; x++)
        s += text(x, y);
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
    // One row erased and one added keep cells_ at w_ * h_ entries, and the cursor stays on its
    // row. The new row has PLAIN_ATTR, not the current attribute.
    cells_.insert(cells_.end(), size_t(w_), blank_cell);
}

// A cell written over one half of a double-width character leaves the other
// half a space, as a terminal does.
void MemoryConsole::set_cell(int x, int y, const MemCell &c)
{
    if (x < 1 || y < 1 || x > w_ || y > h_)
        return;
    MemCell &old = at(x, y);
    if (old.right_half && x > 1)
        at(x - 1, y) = {' ', old.attr, " ", false};
    // A right half in the next cell means the old cell was its left half. Both checks read the old
    // cell, so it is overwritten last.
    if (!old.right_half && x < w_ && at(x + 1, y).right_half)
        at(x + 1, y) = {' ', old.attr, " ", false};
    old = c;
}

void MemoryConsole::put_glyph(const char *text, int len, int cells)
{
    if (cells == 2 && x_ == w_) {
        // No room for both halves at the right edge: the character goes on
        // to the next row, a space in its place.
        put_glyph(" ", 1, 1);
    }
    set_cell(x_, y_, {(unsigned char)text[0], attr_, std::string(text, len), false});
    // The left half has to go in first: written second, it would find a right half beside it and
    // turn that into a space.
    if (cells == 2)
        set_cell(x_ + 1, y_, {' ', attr_, std::string(), true});
    x_ += cells;
    if (x_ > w_) {
        x_ = 1;
        newline();
    }
}

void MemoryConsole::write(const char *text, int len)
{
    for_each_glyph(
        text, len, [this] { x_ = 1; }, [this] { newline(); },
        [this](const char *at, const TextGlyph &g) { put_glyph(at, g.len, g.cells); });
}

void MemoryConsole::clear_eol()
{
    if (y_ < 1 || y_ > h_)
        return;
    for (int x = x_ < 1 ? 1 : x_; x <= w_; x++)
        set_cell(x, y_, {' ', attr_, " ", false});
}

void MemoryConsole::clear()
{
    for (MemCell &c : cells_)
        c = {' ', attr_, " ", false};
}

void MemoryConsole::resize(int w, int h)
{
    std::vector<MemCell> grown(size_t(w) * h, blank_cell);
    for (int y = 1; y <= h && y <= h_; y++) {
        for (int x = 1; x <= w && x <= w_; x++)
            grown[size_t(y - 1) * w + (x - 1)] = cell(x, y);
        // A double-width character that lost its right half is gone.
        if (w < w_ && cell(w + 1, y).right_half)
            grown[size_t(y - 1) * w + (w - 1)] = blank_cell;
    }
    // The copy above reads the old grid through cell(), which needs the old w_ and h_, so all
    // three change only now.
    cells_.swap(grown);
    w_ = w;
    h_ = h;
}

void MemoryConsole::pass_event()
{
    // The entry leaves the queue before happen runs, so that happen may push further entries.
    Queued q = std::move(keys_.front());
    keys_.pop_front();
    if (q.kind == Queued::PAUSE) {
        clock_ms_ += q.key;
        return;
    }
    if (q.happen)
        q.happen();
    // A flag, not a count: two ready events passed before a wait end only one wait.
    ready_ = true;
}

ConWait MemoryConsole::wait(int fd, int timeout_ms)
{
    for (;;) {
        if (ready_ && fd >= 0) {
            ready_ = false;
            return ConWait::ready;
        }
        // The key read that follows ends a script that has run out.
        if (keys_.empty() || keys_.front().kind == Queued::KEY)
            return ConWait::key;
        Queued &q = keys_.front();
        // With a pause of 250 and timeouts of 100, two waits time out and leave 150, then 50. The
        // third passes those 50 and goes on with a timeout of 50.
        if (q.kind == Queued::PAUSE && timeout_ms >= 0 && q.key >= timeout_ms) {
            q.key -= timeout_ms;
            clock_ms_ += timeout_ms;
            return ConWait::timeout;
        }
        if (q.kind == Queued::PAUSE && timeout_ms >= 0)
            timeout_ms -= q.key;
        pass_event();
    }
}

int MemoryConsole::read_key()
{
    while (!keys_.empty() && keys_.front().kind != Queued::KEY)
        pass_event();
    if (keys_.empty()) {
        g_empty_hook();
        std::exit(3);
    }
    Queued q = keys_.front();
    keys_.pop_front();
    // A KC_RESIZE queued by push_key() has width 0 and leaves the grid alone.
    if (q.key == KC_RESIZE && q.w > 0)
        resize(q.w, q.h);
    return q.key;
}

void MemoryConsole::push_key(int key)
{
    keys_.push_back({Queued::KEY, key, 0, 0, nullptr});
}

void MemoryConsole::push_ready(std::function<void()> happen)
{
    keys_.push_back({Queued::READY, 0, 0, 0, std::move(happen)});
}

void MemoryConsole::push_pause(int ms)
{
    keys_.push_back({Queued::PAUSE, ms, 0, 0, nullptr});
}

void MemoryConsole::push_keys(std::initializer_list<int> keys)
{
    for (int k : keys)
        push_key(k);
}

void MemoryConsole::push_text(const char *text)
{
    // Bytes from 0x80 up become negative keys, 0xC3 giving -61, the form key_gather() joins into
    // UTF-8 characters.
    for (const char *p = text; *p; p++)
        push_key((signed char)*p);
}

void MemoryConsole::push_resize(int width, int height)
{
    keys_.push_back({Queued::KEY, KC_RESIZE, width, height, nullptr});
}
