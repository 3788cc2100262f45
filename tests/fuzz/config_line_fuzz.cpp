// Feeds one configuration line (the input up to its first NUL or line end)
// to the parser load_config uses for every line of the file.
#include "clusters.h"
#include "dkstring.h"
#include "zelopt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void clear_lists()
{
    for (String &s : ext_colors)
        s = "";
    for (String &s : path_bookmarks)
        s = "";
    archive_masks.destroy_all();
    user_externals.destroy_all();
    view_filters.destroy_all();
    panelizers.destroy_all();
}

int lists_size()
{
    int n = archive_masks.count() + user_externals.count() + view_filters.count() + panelizers.count();
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string line(reinterpret_cast<const char *>(data), size);
    line = line.substr(0, line.find_first_of(std::string("\n\0", 2)));
    clear_lists();
    config_line(line.c_str());
    // One line adds at most one element to one list.
    if (lists_size() > 1)
        std::abort();
    for (int i = 0; i < user_externals.count(); i++)
        if (String(user_externals.get(i)).length() > int(line.size()) + 4)
            std::abort();
    return 0;
}
