// The parts of the options that talk to the user: the Options/Toggles menu,
// the start-up warning about a bad options file, and editing zel.cfg or the
// current file with the editor the options choose.
#pragma once

#include "menus.h"

// Rows of the Options/Toggles menu, ended by a row whose key is -1.
extern OptionItem toggles_table[];

void options_menu();                  // key O
// load_config with the warning on the status line when zel.opt was bad or
// the configuration file held a setting it could not take; the mouse as
// the file chose.
void load_config_or_warn();
void edit_config();                   // key V
// I: the current file (not a directory) in the internal editor or through
// run_editor_cmd.
void edit_file(const char *name);
// editor_cmd with the path for "%f" and "%F", through run_command.
void run_editor_cmd(const char *path);
