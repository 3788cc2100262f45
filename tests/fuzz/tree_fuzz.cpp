// Loads the fuzz bytes as zel.tre, then uses the tree the way the program
// does: the look-ups of the file list and cdpath, a size stored, every line
// drawn as the tree view draws it, and the marks worked out again.
#include "clusters.h"
#include "dkstring.h"
#include "zelhook.h"
#include "zelstate.h"
#include "zeltree.h"
#include "zeltreeview.h"

#include "fuzz_file.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile file;
    static OpHook quiet;
    state_kept = true;
    tree_file.assign(file.write(data, size));
    if (tree_load(quiet) != 0)
        std::abort();
    std::vector<std::string> lines;
    for (int i = 0; i < dir_tree.count(); i++) {
        const char *line = dir_tree.get(i);
        lines.push_back(line);
        std::string path = tree_path_of(i);
        if (tree_find(path.c_str()) < 0)
            std::abort(); // every loaded line can be found by its own path
        tree_size_of(path.c_str());
        tree_row(line, 80, i % 2 == 0);
        tree_row(line, 10, false);
    }
    if (!lines.empty()) {
        std::string path = tree_path_of(0);
        tree_set_size(path.c_str(), 123456789.0);
        if (tree_size_of(path.c_str()) != 123456789.0)
            std::abort();
    }
    StringArray found(16, 16);
    tree_find_suffix("a/", found);
    tree_marks(lines);
    dir_tree.destroy_all();
    return 0;
}
