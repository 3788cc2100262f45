// Feeds the key decoder bytes on a clock of its own. The input is pairs: the
// first byte of a pair is the gap in milliseconds since the input before it
// (its top bit marks a finished key code from the terminal library, 1000 +
// the second byte), the second the byte itself.
#include "console.h"
#include "console_curses.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Timed {
    int at_ms;
    int input;
};

// No more input: a blocking read past the end ends the run.
struct InputEnd {};

class ClockSource : public KeySource {
public:
    explicit ClockSource(std::vector<Timed> input) : input_(std::move(input)) {}
    int next(int wait_ms) override
    {
        if (i_ >= input_.size()) {
            if (wait_ms < 0)
                throw InputEnd();
            now_ += wait_ms;
            return -1;
        }
        const Timed &t = input_[i_];
        if (wait_ms >= 0 && t.at_ms > now_ + wait_ms) {
            now_ += wait_ms;
            return -1;
        }
        if (t.at_ms > now_)
            now_ = t.at_ms;
        i_++;
        return t.input;
    }
    size_t taken() const { return i_; }

private:
    std::vector<Timed> input_;
    size_t i_ = 0;
    int now_ = 0;
};

bool valid_key(int key)
{
    return key != 0 && ((key >= -128 && key <= 255) || (key >= KC_EXTENDED && key < 2000));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<Timed> input;
    int at = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        at += data[i] & 0x7F;
        input.push_back({at, (data[i] & 0x80) ? KC_EXTENDED + data[i + 1] : data[i + 1]});
    }
    ClockSource src(input);
    KeyDecoder dec(src);
    size_t keys = 0;
    try {
        for (;;) {
            if (!valid_key(dec.read_key()))
                std::abort();
            // Every key takes at least one input, so the keys never outnumber them.
            if (++keys > input.size())
                std::abort();
        }
    } catch (const InputEnd &) {
    }
    if (src.taken() != input.size())
        std::abort();
    return 0;
}
