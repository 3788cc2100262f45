#include "zelsel.h"

#include "clusters.h"

StringArray find_results(64, 64);

void find_results_load(const char *path)
{
    find_results.destroy_all();
    find_results.load(path, 576);
}

int find_results_save(const char *path)
{
    return find_results.save(path);
}
