#include "zelsizes.h"

#include "console.h"
#include "dkstring.h"
#include "platform.h"
#include "zelopt.h"
#include "zeluti.h"
#include "zelview.h"

#include <string>

// The directory tree's size store. Declared weak so that sizes can be
// computed where the tree unit is absent (tools, early builds).
void tree_set_size(const char *path, double size) __attribute__((weak));

namespace {

void record_size(const char *path, double size)
{
    if (opt.auto_tree && tree_set_size)
        tree_set_size(path, size);
}

// Sum of one directory d (ending in "/"), or -1 when the user stopped.
// Entries are taken as lstat sees them: a link counts as itself and is
// never followed into a directory.
double walk_size(const String &d)
{
    if (esc_break())
        return -1;
    PlatDir *dir = plat_open_dir(d.c_text());
    if (!dir)
        return 0;
    double total = 0;
    while (const char *name = plat_read_dir(dir)) {
        String path = d + name;
        FileStatus st;
        if (plat_lstat(path.c_text(), st) != 0)
            continue;
        if (!mode_is_dir(st.mode)) {
            total += (double)st.size;
            continue;
        }
        path.append_char('/');
        double size = walk_size(path);
        if (size < 0) {
            plat_close_dir(dir);
            return -1;
        }
        total += size;
        record_size(path.c_text(), size);
    }
    plat_close_dir(dir);
    String shown = d;
    shown.ellipsize(con_max_x() - 1);
    status_line2(shown.c_text(), 15);
    return total;
}

} // namespace

double dir_size(const char *path)
{
    std::string canonical;
    String root = path;
    if (plat_canonical_path(path, canonical) == 0)
        root = canonical.c_str();
    root.ensure_end('/');
    double size = walk_size(root);
    record_size(root.c_text(), size);
    return size;
}
