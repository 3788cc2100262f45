// User externals and the user menu; the tools menu, the path bookmarks, the
// command line, the incremental search and the key without a function.
#pragma once

class String;

// The index of the first user external bound to key that applies to an
// entry of extension ext ("" or ".c") and type mark type, or -1. With an
// ext of nullptr every line of the key applies. The command (up to its
// first comma) goes to command when one is given.
int find_user_external(int key, const char *ext, const char *type, String *command = nullptr);
// F1..F10 with or without Shift, Ctrl, Alt, Insert, and Enter on a file.
void run_user_external(int key);
// The lines bound to "menu", as a menu; the chosen one runs.
void user_menu();

// Hands a command text to the shell in a directory, or to the archive
// script inside an archive.
void run_external_command(const char *command);

void tools_menu();
// A slot 0..9, or -1 for the menu of slots 1..9.
void bookmark_go(int slot);
// Alt+1 .. Alt+9, Alt+0.
void bookmark_key(int key);
void command_line();
void incremental_search();
void not_implemented();
