// The terminal backend of the console (ncurses), and the key decoder that
// turns the terminal's byte sequences into key codes. The decoder knows
// nothing of curses: it reads from a KeySource, which a test can feed with
// bytes and a clock of its own.
#pragma once


// How long a byte after Escape may take to count as part of the same key
// (Alt+x arrives as Escape, x).
constexpr int KEY_ESC_WAIT_MS = 25;

class KeySource {
public:
    virtual ~KeySource() = default;
    // The next input within wait_ms milliseconds (wait_ms < 0: block):
    // a byte 0..255, a finished key code >= 1000 (keys the terminal library
    // decoded itself), or -1 when nothing arrived in time.
    virtual int next(int wait_ms) = 0;
};

// Reads one key from the source and returns its key code. Never returns 0:
// input that forms no key (an unknown sequence) is skipped.
class KeyDecoder {
public:
    explicit KeyDecoder(KeySource &src) : src_(src) {}
    int read_key();
    // Input already taken from the source that belongs to later keys.
    bool pending() const { return npending_ > 0; }

private:
    int next(int wait_ms);
    void push_back(int c);
    int after_escape();
    int csi_sequence();
    int ss3_sequence();
    int sgr_mouse();
    int x10_mouse();

    KeySource &src_;
    int pending_[32] = {};
    int npending_ = 0;
};

// Code page 437 glyph (a Unicode code point) of a byte; bytes 32..126 are
// themselves, 0 is a space.
int cp437_glyph(unsigned char c);
