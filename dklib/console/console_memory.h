// The console in memory: a grid of cells, a cursor and a queue of keys that
// a test fills. Screen tests select it before con_open and then compare rows
// and attributes of the grid.
#pragma once

#include "console.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// A cell holds one character as the terminal would: its bytes (a UTF-8
// character with the marks joined to it, or a single byte shown by its
// glyph); a double-width character fills the cell after it too, which then
// holds no text of its own.
struct MemCell {
    unsigned char ch; // the first byte of text
    unsigned char attr;
    std::string text = std::string();
    bool right_half = false;
};

class MemoryConsole : public ConsoleBackend {
public:
    MemoryConsole(int width, int height);

    void open() override;
    void close() override;
    void pause(bool cleared) override
    {
        pauses_++;
        cleared_pauses_ += cleared ? 1 : 0;
    }
    void resume() override { resumes_++; }
    int width() override { return w_; }
    int height() override { return h_; }
    int start_attr() override { return PLAIN_ATTR; }
    void set_attr(int a) override { attr_ = (unsigned char)a; }
    void move(int x, int y) override { x_ = x; y_ = y; }
    int where_x() override { return x_; }
    int where_y() override { return y_; }
    void write(const char *text, int len) override;
    void clear_eol() override;
    void clear() override;
    void cursor(int visible) override { cursor_visible_ = visible != 0; }
    void bell() override { bells_++; }
    int key_waiting() override { return !keys_.empty() && keys_.front().kind == Queued::KEY; }
    int read_key() override;
    ConWait wait(int fd, int timeout_ms) override;
    void restore_terminal() override {}
    void mouse(bool on) override { mouse_ = on; }

    // The test's side.
    void push_key(int key);
    void push_keys(std::initializer_list<int> keys);
    void push_text(const char *text); // one key per byte, as a signed char
    // Queues KC_RESIZE; the grid takes the new size when that key is read.
    void push_resize(int width, int height);
    // Events of the world outside, in order with the keys. A descriptor
    // gets ready: happen (the test's change, when given) runs when the
    // script reaches it, and the next wait that watches a descriptor ends
    // on it, also when a key read went past it first. Or ms milliseconds of
    // the console's clock pass: a wait with a shorter timeout ends on it
    // and leaves the rest. A key read passes both.
    void push_ready(std::function<void()> happen = nullptr);
    void push_pause(int ms);
    // The console's clock: the pauses passed so far.
    long long now_ms() const { return clock_ms_; }
    size_t keys_left() const { return keys_.size(); }

    const MemCell &cell(int x, int y) const; // 1-based
    // The characters of row y: the bytes of each cell's character, the right
    // half of a double-width one adding nothing.
    std::string row(int y) const;
    // The bytes of the cell's character; empty for the right half of a
    // double-width one.
    std::string text(int x, int y) const;
    int attr(int x, int y) const { return cell(x, y).attr; }
    int current_attr() const { return attr_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool is_open() const { return open_; }
    int bells() const { return bells_; }
    int pauses() const { return pauses_; }
    int cleared_pauses() const { return cleared_pauses_; }
    int resumes() const { return resumes_; }
    bool mouse_on() const { return mouse_; }

private:
    struct Queued {
        enum Kind { KEY, READY, PAUSE } kind;
        int key; // a pause: its milliseconds
        int w, h;
        std::function<void()> happen;
    };
    // Passes a scripted event at the front of the queue.
    void pass_event();
    MemCell &at(int x, int y) { return cells_[size_t(y - 1) * w_ + (x - 1)]; }
    void set_cell(int x, int y, const MemCell &c);
    void put_glyph(const char *text, int len, int cells);
    void newline();
    void resize(int w, int h);

    int w_, h_;
    std::vector<MemCell> cells_;
    int x_ = 1, y_ = 1;
    unsigned char attr_ = PLAIN_ATTR;
    bool cursor_visible_ = true;
    bool open_ = false;
    bool mouse_ = false;
    int bells_ = 0, pauses_ = 0, resumes_ = 0, cleared_pauses_ = 0;
    std::deque<Queued> keys_;
    bool ready_ = false;
    long long clock_ms_ = 0;
};

// Called when a key is read from an empty queue. It must not return (the
// default prints "memory console: key queue empty" and exits with status 3;
// a test framework may throw instead).
using MemoryEmptyHook = void (*)();
void memory_console_set_empty_hook(MemoryEmptyHook hook);

// Creates a fresh memory console of the given size and makes it the backend
// of the next con_open. Replaces an earlier one.
MemoryConsole *con_use_memory(int width, int height);
MemoryConsole *memory_console();
