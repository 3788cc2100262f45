// Feeds the fuzz bytes to the LS_COLORS reader (up to the first NUL) and, as
// a file, to the DIR_COLORS reader; both add to the configured colour keys.
#include "dkstring.h"
#include "zelopt.h"

#include "fuzz_file.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Every run of keys stays a run of ".KEY." pieces the list colours can search.
void check_runs()
{
    for (int c = 0; c < 16; c++) {
        const char *run = ext_colors[c].c_text();
        if (c == 0 && *run)
            std::abort();               // black is never given out
        if (*run && (run[0] != '.' || run[std::strlen(run) - 1] != '.'))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile file;
    for (String &s : ext_colors)
        s = "";
    std::string text(reinterpret_cast<const char *>(data), size);
    add_ls_colors(text.c_str());
    check_runs();
    for (String &s : ext_colors)
        s = "";
    add_dir_colors_file(file.write(data, size));
    check_runs();
    return 0;
}
