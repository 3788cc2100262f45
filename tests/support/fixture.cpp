/*
 * Copies whole files to and from strings in binary mode, builds numbered names, and restores an
 * environment variable through a scope guard.
 */
#include "fixture.h"

#include "platform.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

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
