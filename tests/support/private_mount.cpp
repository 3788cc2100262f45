#include "private_mount.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Empty once the process has a mount namespace of its own whose mounts
// no longer propagate to the one it came from; else why not.
std::string own_namespace()
{
    static std::string why = [] {
        if (geteuid() != 0)
            return std::string("mounting a tmpfs needs root");
        if (unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace of its own: ") + std::strerror(errno);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts stay shared: ") + std::strerror(errno);
        return std::string();
    }();
    return why;
}

} // namespace

PrivateTmpfs::PrivateTmpfs(const std::string &where) : where_(where)
{
    why_ = own_namespace();
    if (!why_.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(where, ec);
    if (mount("zeltest", where.c_str(), "tmpfs", 0, "size=1m") != 0)
        why_ = "tmpfs not mounted on " + where + ": " + std::strerror(errno);
}

PrivateTmpfs::~PrivateTmpfs()
{
    if (ok())
        umount2(where_.c_str(), MNT_DETACH);
}

bool PrivateTmpfs::remount_read_only()
{
    return ok() && mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
