// The default hook of the engines: what a long operation shows on the status
// lines and asks in its menus, with the program's texts and colours.
#pragma once

#include <string>

#include "zelhook.h"

struct CopyState;

// The hook the program installs in op_hook at start-up.
OpHook &ui_hook();
// Wires the engines and the file list to the screen: op_hook becomes
// ui_hook() and the list screen follows the list.
void ui_attach();
// Draws what the hook holds back of a copy's progress (the file and its
// figures are drawn at most about 30 times a second): the end of a run
// shows the last file's final state.
void ui_hook_flush();

// Least time in seconds between two looks at the keyboard during a run
// (about 30 a second), and between two drawings of a copy's file name and
// figures; tests set 0 so that every unit of work looks and draws.
extern double copy_poll_interval;
// The clock of the rate shown during a copy, in seconds; tests set their own.
extern double (*copy_clock)();

// The progress figure on the last row.
void copy_progress(double file_done, double file_size, CopyState &state);

// A whole number with its digits grouped by commas ("1,234,567").
std::string grouped_number(double v);

// A question menu: rows separated by ","; the answer is the chosen row's
// hot key in upper case, or 27 for Escape.
int choice_menu(const char *title, const char *rows);

// The question after one entry of a run failed for the system's reason
// err: true to go on with the next entry. erase picks the erase title.
bool ask_continue_run(const char *path, bool erase, int err);
// The erase question with its beep: the byte count (-1: not known) on
// status line 1, what goes on status line 2; true when Enter confirms.
bool ask_erase(double bytes, const char *what);
// Too little free space for a whole run into target: true to go on.
bool ask_space_for_run(const char *target, double free_bytes, double need);
