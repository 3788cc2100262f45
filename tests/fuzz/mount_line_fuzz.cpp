// Feeds one line (up to its first NUL or line end) to the readers of the
// mount table file and of the system's mount list.
#include "dkstring.h"
#include "zelmount.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string line(reinterpret_cast<const char *>(data), size);
    line = line.substr(0, line.find_first_of(std::string("\n\0", 2)));
    String point;
    // A table point is one of the line's words: never longer, never blank.
    if (table_mount_point(line.c_str(), point)) {
        if (point.length() == 0 || point.length() > int(line.size()))
            std::abort();
        if (std::strpbrk(point.c_text(), " \t"))
            std::abort();
    }
    // Undoing the escapes only ever shortens a field; a listed point is
    // absolute.
    String sys;
    if (system_mount_point(line.c_str(), sys)) {
        if (sys.length() > int(line.size()) || sys.char_at(0) != '/')
            std::abort();
    }
    return 0;
}
