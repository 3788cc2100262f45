// Feeds the key decoder bytes on a clock of its own. The input is pairs: the
// first byte of a pair is the gap in milliseconds since the input before it
// (its top bit marks a finished key code from the terminal library, 1000 +
// the second byte), the second the byte itself.
#include "console.h"
#include "console_curses.h"
#include "timed_keys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A mouse key as the decoder makes them: a press, a wheel notch, never a
// double click (the console makes those), on a cell of the screen's range.
bool valid_mouse_key(int key)
{
    MouseEvent e = mouse_event(key);
    return is_mouse_key(key) && e.kind <= MOUSE_WHEEL_DOWN && e.kind != MOUSE_DOUBLE && e.x >= 1 && e.y >= 1;
}

bool valid_key(int key)
{
    return key != 0 && ((key >= -128 && key <= 255) || (key >= KC_EXTENDED && key < 2000) ||
                        valid_mouse_key(key));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<TimedInput> input;
    int at = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        at += data[i] & 0x7F;
        input.push_back({at, (data[i] & 0x80) ? KC_EXTENDED + data[i + 1] : data[i + 1]});
    }
    TimedKeySource src(input);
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
    } catch (const TimedInputEnd &) {
    }
    if (src.taken() != input.size())
        std::abort();
    return 0;
}
