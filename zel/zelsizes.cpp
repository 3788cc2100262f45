#include "zelsizes.h"

#include "dkstring.h"
#include "dkuti.h"
#include "platform.h"
#include "zelopt.h"

#include <string>
#include <vector>

// The directory tree's size store. Declared weak so that sizes can be
// computed where the tree unit is absent (tools, early builds).
void tree_set_size(const char *path, double size) __attribute__((weak));

namespace {

void record_size(const char *path, double size)
{
    if (opt.auto_tree && tree_set_size)
        tree_set_size(path, size);
}

} // namespace

double dir_size(const char *path)
{
    return dir_size(path, *op_hook);
}

// Entries are taken as lstat sees them: a link counts as itself and is
// never followed into a directory. The walk gives every directory twice,
// before and after its entries, so the sums of the levels being walked
// stand on a stack; a directory that cannot be read counts as empty.
double dir_size(const char *path, OpHook &hook)
{
    std::string canonical;
    String root = path;
    if (plat_canonical_path(path, canonical) == 0)
        root = canonical.c_str();
    root.ensure_end('/');
    if (hook.cancel()) {
        record_size(root.c_text(), -1);
        return -1;
    }
    std::vector<double> sums{0};
    int r = walk_dir(root.c_text(), [&](const char *, const char *p, const FileStatus &st, int, int kind) {
        switch (kind) {
        case WALK_DIR:
            if (hook.cancel())
                return 1;
            sums.push_back(0);
            return 0;
        case WALK_DIR_DONE: {
            double size = sums.back();
            sums.pop_back();
            sums.back() += size;
            std::string dir = std::string(p) + "/";
            record_size(dir.c_str(), size);
            hook.step(Step::sized_dir, dir.c_str(), nullptr, size);
            return 0;
        }
        case WALK_FILE:
            sums.back() += double(st.size);
            return 0;
        default:
            return 0;
        }
    }, -1, WALK_READ_AHEAD);
    // A stopped walk leaves its mark in the tree, so the figure there is
    // never a partial sum. A path that is no directory (or is gone) holds
    // nothing.
    if (r != 0 && r != 255) {
        record_size(root.c_text(), -1);
        return -1;
    }
    hook.step(Step::sized_dir, root.c_text(), nullptr, sums.front());
    record_size(root.c_text(), sums.front());
    return sums.front();
}
