// Reads the fuzz bytes as the archive script's listing and checks every
// member handed over: a name that is not empty, holds no line end, has no
// "/" at its end and stays inside the archive; a size that is not negative.
#include "zelarc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool check(const ArchiveMember &m, void *context)
{
    if (m.name.empty() || m.name.back() == '/' || m.size < 0)
        std::abort();
    if (m.name.find('\n') != std::string::npos || !archive_member_safe(m.name.c_str()))
        std::abort();
    ++*static_cast<int *>(context);
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int seen = 0;
    ArchiveListing listing(check, &seen);
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (!f)
        return 0;
    int members = listing.read(f);
    std::fclose(f);
    if (members != seen || members != listing.members())
        std::abort();
    return 0;
}
