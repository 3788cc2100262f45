// Input for the key decoder that arrives at given times, on a clock of its
// own that advances as the decoder waits. Header only: the fuzz targets use
// it without the test support library.
#pragma once

#include "console_curses.h"

#include <cstddef>
#include <utility>
#include <vector>

struct TimedInput {
    int at_ms;
    int byte; // or a finished key code >= 1000
};

// A blocking read after the last input throws, so that a decoder waiting for
// more than it was given ends the run instead of hanging it.
struct TimedInputEnd {};

class TimedKeySource : public KeySource {
public:
    explicit TimedKeySource(std::vector<TimedInput> input) : input_(std::move(input)) {}
    int next(int wait_ms) override
    {
        if (i_ >= input_.size()) {
            if (wait_ms < 0)
                throw TimedInputEnd();
            now_ += wait_ms;
            return -1;
        }
        const TimedInput &t = input_[i_];
        if (wait_ms >= 0 && t.at_ms > now_ + wait_ms) {
            now_ += wait_ms;
            return -1;
        }
        if (t.at_ms > now_)
            now_ = t.at_ms;
        i_++;
        return t.byte;
    }
    bool done() const { return i_ >= input_.size(); }
    size_t taken() const { return i_; }

private:
    std::vector<TimedInput> input_;
    size_t i_ = 0;
    int now_ = 0;
};
