// Entry point: start-up, teardown and the termination signals.
#pragma once

// The program's global state and the file list have units of their own;
// most callers want both with this header.
#include "zellist.h"
#include "zelstate.h"

// The banner line: the program name and version.
extern const char BANNER[];

// ---------------------------------------------------------------- start-up and teardown
int zel_main(int argc, char **argv);      // the whole life of the program
void init();                              // work path .. first directory read
void init_paths();                        // the path, name and shell part of init()
// The exit status: 0, or 2 when a switch was not understood (after its help
// screen, the rest of the switches still run).
int process_command_line(int argc, char **argv);
void done();                              // teardown: tree, options, lists, archive list file
int exit_menu(const char *path);          // 1 to stay, 0 to leave
const char *help_text();                  // the help screen text, newline separated

// Termination signals are only recorded by the handler; the teardown runs
// here, at a safe point (key wait, esc_break). Never returns when a signal
// is pending: runs done(), restores the terminal, prints the message and
// exits with status 200.
void check_signal();
int pending_signal();                     // the recorded signal number, 0 when none
void install_signal_handlers();

