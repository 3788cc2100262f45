// Reads the fuzz bytes as a find-results file; every element is one piece of
// a line, and saving writes exactly those pieces back, one a line.
#include "clusters.h"
#include "zelhist.h"
#include "zelsel.h"

#include "fuzz_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string file_text(const char *path)
{
    std::string text;
    FILE *f = std::fopen(path, "rb");
    if (!f)
        std::abort();
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile in, out;
    find_results_load(in.write(data, size));
    std::string expected;
    for (int i = 0; i < find_results.count(); i++) {
        const char *e = find_results.get(i);
        if (std::strlen(e) > 575 || std::strchr(e, '\n'))
            std::abort();
        expected += e;
        expected += '\n';
    }
    if (find_results_save(out.path()) != 0 || file_text(out.path()) != expected)
        std::abort();
    return 0;
}
