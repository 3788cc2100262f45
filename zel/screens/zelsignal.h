// The termination signals (SIGINT, SIGHUP, SIGTERM, SIGQUIT).
#pragma once

// Termination signals are only recorded by the handler; the teardown runs
// in check_signal, at a safe point (key wait, esc_break). at_signal is the
// program's teardown (state files saved, lists freed).
void install_signal_handlers(void (*at_signal)());
// Never returns when a signal is pending: runs the teardown, restores the
// terminal, prints the message and exits with status 200.
void check_signal();
int pending_signal();                     // the recorded signal number, 0 when none
// Whether the full screen is up, so that check_signal takes it down first.
void signal_console_open(bool open);
