#include "fatal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Hook run before the message, so that a full-screen console can give the
// terminal back first. Set by the console; empty otherwise.
void (*g_before_message)() = nullptr;

void on_abort(int)
{
    std::_Exit(1);
}

} // namespace

void dk_set_assert_hook(void (*hook)())
{
    g_before_message = hook;
}

void dk_assert_fail(const char *file, int line, const char *text)
{
    if (g_before_message)
        g_before_message();
    const char *base = std::strrchr(file, '/');
    base = base ? base + 1 : file;
    const char *dot = std::strrchr(base, '.');
    int len = dot ? int(dot - base) : int(std::strlen(base));
    std::fprintf(stderr, "Assertion failed at %.*s line %d: %s\n", len, base, line, text);
    std::fflush(stderr);
    // The abort signal is raised so that a debugger or a handler sees it; the
    // process itself ends with status 1.
    std::signal(SIGABRT, on_abort);
    std::raise(SIGABRT);
    std::_Exit(1);
}
