// The termination signals: recorded by the handler, acted on at safe points.
#include "zelsignal.h"

#include "console.h"
#include "zelcopy.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

static volatile std::sig_atomic_t signal_seen = 0;
static bool console_is_open = false;
static void (*teardown)() = nullptr;

static void record_signal(int sig)
{
    signal_seen = sig;
}

// Installed without SA_RESTART, so that a blocking key read returns with
// EINTR and the console calls check_signal (std::signal would restart it).
// The platform layer offers no signal call; this is the one system call of
// the application outside it.
void install_signal_handlers(void (*at_signal)())
{
    teardown = at_signal;
    struct sigaction sa = {};
    sa.sa_handler = record_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGQUIT})
        sigaction(sig, &sa, nullptr);
    // A reader that went away (a pipe to a command, a closed terminal) makes
    // the write fail with EPIPE, which is reported like any failed write,
    // instead of ending the program with the terminal left raw. Caught
    // rather than ignored: an ignored signal stays ignored in the commands
    // the program starts, and their pipelines would misbehave.
    // SA_RESTART: a key wait it interrupts goes on waiting.
    struct sigaction pipe_sa = {};
    pipe_sa.sa_handler = [](int) {};
    pipe_sa.sa_flags = SA_RESTART;
    sigemptyset(&pipe_sa.sa_mask);
    sigaction(SIGPIPE, &pipe_sa, nullptr);
    con_set_interrupt_hook(check_signal);
}

void signal_console_open(bool open)
{
    console_is_open = open;
}

int pending_signal()
{
    return signal_seen;
}

void check_signal()
{
    int sig = signal_seen;
    if (!sig)
        return;
    signal_seen = 0;
    copy_remove_partial();
    if (teardown)
        teardown();
    if (console_is_open) {
        con_bell();
        con_clear(-1);
        con_cursor_show();
        con_close();
        console_is_open = false;
    }
    con_restore_terminal();
    std::printf("zel: signal received: %d -- terminated\n", sig);
    std::fflush(stdout);
    std::exit(200);
}
