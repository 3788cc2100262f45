#include "fixture.h"

#include "platform.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Gives the owner every right on dir and on each directory below it, from
// the top down so that each one can be listed in its turn. Only real
// directories are entered: a link never leads out of the tree.
void open_up(const fs::path &dir)
{
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == fs::file_type::directory)
            open_up(it->path());
}

bool remove_all(const std::string &path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

} // namespace

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The directory holding path, opened a component at a time (so that a
// path of any length is reached), and the last component in name; -1 when
// a component cannot be opened.
int open_parent(const std::string &path, std::string &name)
{
    size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    int dir = open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t at = 0;
    while (dir >= 0 && slash != std::string::npos && at < slash) {
        size_t end = path.find('/', at);
        std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty())
            continue;
        int next = openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(dir);
        dir = next;
    }
    return dir;
}

// A path too long for one system call.
bool too_long(const std::string &path)
{
    return path.size() >= PATH_MAX;
}

// The whole file behind fd, which is closed.
std::string read_all(int fd)
{
    std::string data;
    char buf[65536];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0)
        data.append(buf, size_t(n));
    if (fd >= 0)
        close(fd);
    return data;
}

} // namespace

std::string read_file(const std::string &path)
{
    if (too_long(path)) {
        std::string name;
        int dir = open_parent(path, name);
        int fd = dir >= 0 ? openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (dir >= 0)
            close(dir);
        return read_all(fd);
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string &path, const std::string &data)
{
    if (too_long(path)) {
        std::string name;
        int dir = open_parent(path, name);
        int fd = dir >= 0 ? openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
        if (dir >= 0)
            close(dir);
        if (fd >= 0) {
            ssize_t written = write(fd, data.data(), data.size());
            (void)written;
            close(fd);
        }
        return;
    }
    std::ofstream(path, std::ios::binary) << data;
}

std::string make_deep_dirs(const std::string &dir, const std::string &name, int levels)
{
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; fd >= 0 && i < levels; i++) {
        mkdirat(fd, name.c_str(), 0755);
        int next = openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
        path += "/" + name;
    }
    if (fd >= 0)
        close(fd);
    return path;
}

bool path_exists(const std::string &path)
{
    std::string name;
    int dir = open_parent(path, name);
    struct stat st;
    bool there = dir >= 0 && fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (dir >= 0)
        close(dir);
    return there;
}

std::string numbered(const char *prefix, long n)
{
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

EnvGuard::EnvGuard(const char *n) : name(n)
{
    const char *v = std::getenv(n);
    // Tells an unset variable from an empty one, as old is "" for both.
    had = v != nullptr;
    old = v ? v : "";
}

EnvGuard::~EnvGuard()
{
    if (had)
        plat_set_env(name.c_str(), old.c_str());
    else
        plat_unset_env(name.c_str());
}

void remove_tree(const std::string &path)
{
    if (path.empty() || remove_all(path))
        return;
    open_up(path);
    // Root's tests make files immutable; chattr skips links as it recurses.
    if (plat_uid() == 0)
        std::system(("chattr -R -i " + plat_shell_quote(path.c_str()) + " 2>/dev/null").c_str());
    remove_all(path);
}

ScratchDir::ScratchDir(const char *prefix, const std::string &parent)
{
    std::string templ = (parent.empty() ? plat_temp_dir() : parent + "/") + prefix + "XXXXXX";
    if (mkdtemp(templ.data()))
        path_ = templ;
}

ScratchDir::~ScratchDir()
{
    remove_tree(path_);
}
