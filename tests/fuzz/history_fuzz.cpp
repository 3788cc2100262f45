// Reads the fuzz bytes as a history file, then asks the history what a
// prompt asks: counts, elements, a repeated input moving to the front.
#include "clusters.h"
#include "zelhist.h"

#include "fuzz_file.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The id of an element, when its first nine characters are a prefix that
// make_prefix could have written.
bool element_id(const char *element, int &id)
{
    if (std::strlen(element) < 9 || element[8] != ',')
        return false;
    char digits[9];
    std::memcpy(digits, element, 8);
    digits[8] = 0;
    char *end;
    long v = std::strtol(digits, &end, 10);
    if (*end || v < -9999999 || v > 99999999)
        return false;
    char again[16];
    std::snprintf(again, sizeof again, "%8ld,", v);
    if (std::strncmp(again, element, 9) != 0)
        return false;
    id = int(v);
    return true;
}

void check_id(int id)
{
    int count = history_count(id);
    for (int n = 0; n < count; n++)
        if (!history_get(id, n))
            std::abort();
    if (history_get(id, count))
        std::abort();
    if (count == 0)
        return;
    std::string last = history_get(id, count - 1);
    history_add(id, last.c_str());
    if (history_count(id) > 10 || last != history_get(id, 0) || history_find(id, last.c_str()) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile file;
    if (history_load(file.write(data, size)) != 0)
        std::abort();
    for (int i = 0; i < line_history.count() && i < 64; i++) {
        int id;
        if (element_id(line_history.get(i), id))
            check_id(id);
    }
    return 0;
}
