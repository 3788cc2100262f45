// Loads the fuzz bytes as zel.opt, twice: as they are, and as a record with
// a right check sum (so that the field checks, not the sum, decide), then
// draws the list screen with whatever options were accepted.
#include "console.h"
#include "console_memory.h"
#include "dkuti.h"
#include "zel.h"
#include "zelopt.h"
#include "zelreport.h"
#include "zelview.h"

#include "fuzz_file.h"

#include <cstdlib>
#include <cstring>

namespace {

void draw_with_options()
{
    static MemoryConsole con(80, 25);
    static bool open = false;
    if (!open) {
        con_set_backend(&con);
        con_open();
        ui_attach();
        open = true;
    }
    invalidate_views();
    draw_screen();
    draw_info();
}

void load_and_draw(const char *path)
{
    set_option_defaults();
    opt_file.assign(path);
    if (!load_options())
        set_option_defaults();
    settle_view_options();
    draw_with_options();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile file;
    load_and_draw(file.write(data, size));

    Options record;
    set_option_defaults();
    std::memcpy(&record, &opt, sizeof record);
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    if (save_block(file.path(), &record, sizeof record) != 0)
        std::abort();
    load_and_draw(file.path());
    return 0;
}
