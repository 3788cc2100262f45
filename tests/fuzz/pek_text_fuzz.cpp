// Reads the fuzz bytes as a file for the editor (the first byte picks the
// line limit and the tab size), then checks what the editor relies on: no
// line holds a line end or exceeds the limit, lines are trimmed, saving and
// reading again gives the same lines, and the display form maps back.
#include "clusters.h"
#include "dkstring.h"
#include "pektext.h"

#include "fuzz_file.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check_line(const char *line, int max_line, int tabsize)
{
    size_t len = std::strlen(line);
    if (std::strchr(line, '\n') || int(len) > max_line - 1)
        std::abort();
    String trimmed(line);
    pek_trim_line(trimmed);
    if (std::strcmp(trimmed.c_text(), line) != 0)
        std::abort();
    std::vector<PekColumn> form = pek_display_form(line, tabsize);
    for (int c = 0; c < int(form.size()); c++) {
        if (form[c].mark != '+' && pek_text_index(line, tabsize, c) != form[c].index)
            std::abort();
        if (form[c].mark != '+' && pek_column_of(line, tabsize, form[c].index) != c)
            std::abort();
    }
    if (pek_text_index(line, tabsize, int(form.size()) + 3) != int(len) + 3)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile in, out;
    if (size == 0)
        return 0;
    int max_line = 2 + data[0] % 64;
    int tabsize = 1 + data[0] % 9;
    StringArray lines;
    std::string why;
    if (pek_load_text(in.write(data + 1, size - 1), max_line, lines, why) != PekLoad::ok)
        return 0;
    for (int i = 0; i < lines.count(); i++)
        check_line(lines.get(i), max_line, tabsize);
    if (pek_save_text(out.path(), lines) != 0)
        std::abort();
    StringArray again;
    if (pek_load_text(out.path(), max_line, again, why) != PekLoad::ok || again.count() != lines.count())
        std::abort();
    for (int i = 0; i < lines.count(); i++)
        if (std::strcmp(lines.get(i), again.get(i)) != 0)
            std::abort();
    return 0;
}
