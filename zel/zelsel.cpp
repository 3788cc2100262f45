#include "zelsel.h"

#include "clusters.h"

#include <cstring>

StringArray find_results(64, 64);

void find_results_load(const char *path)
{
    find_results.destroy_all();
    find_results.load(path, 576);
}

int find_results_save(const char *path)
{
    // A line feed in a name would split its line in two when read back.
    StringArray kept(find_results.count() + 1, 64);
    // Reading back splits at line feeds, so the check is made per result and the rest are saved in
    // their old order.
    for (int i = 0; i < find_results.count(); i++)
        if (!std::strchr(find_results.get(i), '\n'))
            kept.append(find_results.get(i));
    int r = kept.save(path);
    kept.destroy_all();
    return r;
}
