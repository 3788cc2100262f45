// Feeds one text to the reader of trash info files (written by any program
// that shares the trash) and to the Path= decoding.
#include "zeltrash.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string path, date;
    // A path is one line's value: never empty when accepted, never longer
    // than the text, never holding a line end.
    if (trash_parse_info(text, path, date)) {
        if (path.empty() || path.size() > size || path.find('\n') != std::string::npos)
            std::abort();
    }
    if (date.size() > size || date.find('\n') != std::string::npos)
        std::abort();
    // Decoding only ever shortens; encoding what it gave comes back to it.
    std::string decoded = trash_decode_path(text);
    if (decoded.size() > text.size())
        std::abort();
    if (trash_decode_path(trash_encode_path(decoded)) != decoded)
        std::abort();
    return 0;
}
