// Feeds arbitrary bytes to the regular-expression compiler and matcher: the
// input up to the first NUL is the pattern, the rest the text.
#include "regexp.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Lines of the file search are at most 4095 characters, and typed patterns
// far shorter; larger inputs only measure backtracking time.
constexpr size_t MAX_PATTERN_BYTES = 512;
constexpr size_t MAX_TEXT_BYTES = 4095;
// A repeated group, as in "(a|.+)+", makes a backtracking matcher try every
// way of cutting the text into repetitions: exponential in the text length
// by the engine's design. Such patterns are fuzzed over short texts only.
constexpr size_t MAX_TEXT_BYTES_REPEATED_GROUP = 16;

bool repeats_a_group(const std::string &pattern)
{
    for (size_t i = 0; i + 1 < pattern.size(); i++)
        if (pattern[i] == ')' && (pattern[i + 1] == '*' || pattern[i + 1] == '+'))
            return true;
    return false;
}

// The program's own budget takes about half a second of matching in the
// sanitized build, and each input is matched twice; this one gives up at
// a small fraction of libFuzzer's time limit while still letting
// backtracking run deep.
constexpr long FUZZ_STEP_BUDGET = 1000000;

// Most inputs are bad patterns; their messages would only slow the run.
void drop_error(const char *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    regex_set_error_hook(drop_error);
    regex_set_step_budget(FUZZ_STEP_BUDGET);
    const uint8_t *nul = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    size_t pattern_len = nul ? static_cast<size_t>(nul - data) : size;
    if (pattern_len > MAX_PATTERN_BYTES)
        return 0;
    std::string pattern(reinterpret_cast<const char *>(data), pattern_len);
    std::string text;
    if (nul) {
        size_t text_len = size - pattern_len - 1;
        if (text_len > (repeats_a_group(pattern) ? MAX_TEXT_BYTES_REPEATED_GROUP : MAX_TEXT_BYTES))
            return 0;
        text.assign(reinterpret_cast<const char *>(nul + 1), text_len);
        text = text.c_str(); // the engine sees C strings
    }

    Regexp *r = regex_compile(pattern.c_str());
    if (r == nullptr)
        return 0;
    if (regex_exec(r, text.c_str())) {
        const char *begin = text.c_str();
        const char *end = begin + text.size();
        if (r->startp[0] < begin || r->endp[0] > end || r->endp[0] < r->startp[0])
            std::abort();
        char group[MAX_TEXT_BYTES + 1];
        for (int i = 0; i < REGEX_SLOTS; i++) {
            if ((r->startp[i] == nullptr) != (r->endp[i] == nullptr))
                std::abort();
            regex_group_text(r, i, group);
            if (r->startp[i] && std::strlen(group) != static_cast<size_t>(r->endp[i] - r->startp[i]))
                std::abort();
        }
        if (regex_find(pattern.c_str(), text.c_str()) != r->startp[0] - begin)
            std::abort();
    }
    std::free(r);
    return 0;
}
