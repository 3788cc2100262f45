// Views the fuzz bytes as a file: the first byte picks the viewer's toggles
// (hex mode, wrapping, tabs, backspaces, transliteration, grid, line ends),
// the next eight are a search pattern; then the pages are drawn while every
// move, walk and search runs over the file.
#include "console.h"
#include "console_memory.h"
#include "pekview.h"
#include "zelopt.h"

#include "fuzz_file.h"

#include <cstring>

namespace {

void open_console()
{
    static MemoryConsole con(80, 25);
    static bool open = false;
    if (open)
        return;
    con_set_backend(&con);
    con_open();
    open = true;
}

void exercise(PekViewer &v)
{
    v.draw();
    for (int i = 0; i < 30; i++)
        v.line_down();
    v.draw();
    v.go_end();
    v.draw();
    for (int i = 0; i < 40; i++)
        v.line_up();
    v.draw();
    v.go_end_fast();
    v.go_home();
    v.find_next();
    v.find_next();
    v.draw();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile file;
    open_console();
    if (size < 9)
        return 0;
    PekViewerOptions o;
    set_option_defaults();
    o = opt.viewer_opts;
    unsigned flags = data[0];
    o.bsize = flags & 0x80 ? 64 : 4096;
    o.line_width = flags & 1 ? 80 : o.bsize;
    o.expand_tabs = flags >> 1 & 1;
    o.filter_bs = flags >> 2 & 1;
    o.grid = flags >> 3 & 1;
    o.show_eol = flags >> 4 & 1;
    o.nocase = flags >> 5 & 1;
    std::memcpy(o.pattern, data + 1, 8);
    o.pattern[8] = 0;
    PekViewer v(&o);
    if (v.open(file.write(data + 9, size - 9)) != 0)
        return 0;
    v.xlat = flags >> 6 & 1 ? 2 : flags >> 5 & 1;
    exercise(v);
    o.hex_mode = 1;
    exercise(v);
    return 0;
}
