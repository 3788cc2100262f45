// The parts of the options that talk to the user: the Options/Toggles menu,
// the start-up warning about a bad options file, and editing zel.cfg.
#pragma once

#include "menus.h"

// Rows of the Options/Toggles menu, ended by a row whose key is -1.
extern OptionItem toggles_table[];

void options_menu();                  // key O
// load_config with the warning on the status line when zel.opt was bad.
void load_config_or_warn();
void edit_config();                   // key V
// editor_cmd with the path for "%f" and "%F", through run_command.
void run_editor_cmd(const char *path);
