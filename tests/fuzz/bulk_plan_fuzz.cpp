// Reads the fuzz bytes as an edited bulk rename text: its first half of
// lines the old names, its second half the new ones, an odd last line a
// name that is there besides them. The plan is then run on a model of the
// directory: no step may find its source missing or its target in use,
// and at the end every file is under its new name (or its old one, for a
// line that failed or changed nothing), none under a temporary name.
#include "zelbulk.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Disk = std::map<std::string, int>; // name -> the file it names

void run_steps(const BulkPlan &plan, Disk &disk)
{
    for (const BulkStep &s : plan.steps) {
        auto from = disk.find(s.from);
        if (from == disk.end() || disk.count(s.to))
            std::abort();
        int file = from->second;
        disk.erase(from);
        disk[s.to] = file;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> lines = bulk_lines(std::string(reinterpret_cast<const char *>(data), size));
    size_t n = lines.size() / 2;
    std::vector<std::string> old(lines.begin(), lines.begin() + long(n));
    std::vector<std::string> names(lines.begin() + long(n), lines.begin() + long(2 * n));
    Disk disk;
    for (size_t i = 0; i < n; i++)
        disk.emplace(old[i], int(i));
    if (lines.size() % 2)
        disk.emplace(lines.back(), -1);
    Disk before = disk;
    BulkPlan plan = plan_bulk_rename(old, names, [&](const std::string &p) { return before.count(p) != 0; });
    run_steps(plan, disk);

    std::vector<bool> failed(n, false);
    for (const BulkFailure &f : plan.failed)
        failed[size_t(f.line)] = true;
    if (disk.size() != before.size())
        std::abort();
    for (size_t i = 0; i < n; i++) {
        if (before.at(old[i]) != int(i))
            continue; // a second line for the same old name
        const std::string &at = failed[i] ? old[i] : plan.to[i];
        if (!disk.count(at) || disk.at(at) != int(i))
            std::abort();
    }
    return 0;
}
