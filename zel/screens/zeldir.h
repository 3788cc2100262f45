// Directories: the path prompt with completion and histories, changing the
// work path and going to the parent, and the history of work paths left.
#pragma once

class String;

// Edits text on the bottom row; true when accepted (text then ends in "/"
// unless empty). With create on, a path that does not exist may be created.
bool path_prompt(const char *message, String &text, bool create);

// Makes path the work path (relative names are taken from the work path) and
// re-reads the list; with nullptr the path is asked for first. 0 when the
// work path changed; 1 when the prompt was cancelled or the change failed
// (then nothing but history 140 changed).
int change_dir(const char *path);

// Alt+D: the menu of the work paths left before.
void chdir_history_menu();
// Backspace, "-": up to the parent directory, or the archive's parent
// member directory, or out of the archive; the cursor lands on the entry
// left.
void go_parent();

// "~" and "~/..." to home_path, "~user/..." to that user's home; any other
// text is left as it is.
void expand_home(String &text);

// The one place where the directory the program leaves in is decided:
// changes to path and hands it to ZEL_LASTDIR and --cwd-file (a child
// cannot change its shell's directory). Always 0.
int leave_to(const char *path);
// The exit question (X to the start-up path, Q to the work path) when path
// is nullptr, else leave_to(path). 1 to stay, 0 to leave.
int exit_menu(const char *path);
