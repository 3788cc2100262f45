// Entry point: start-up and teardown.
#pragma once

// The program's global state and the file list have units of their own;
// most callers want both with this header.
#include "zellist.h"
#include "zelstate.h"

// ---------------------------------------------------------------- start-up and teardown
int zel_main(int argc, char **argv);      // the whole life of the program
void init();                              // work path .. settings, no reading
void init_paths();                        // the path, name and shell part of init()
// The exit status: 0, or 2 when a switch was not understood (after its help
// screen, the rest of the switches still run).
int process_command_line(int argc, char **argv);
void done();                              // teardown: tree, options, lists, archive list file
const char *help_text();                  // the help screen text, newline separated
