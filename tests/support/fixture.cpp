#include "fixture.h"

#include "platform.h"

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

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string &path, const std::string &data)
{
    std::ofstream(path, std::ios::binary) << data;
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
