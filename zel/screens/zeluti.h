// The command macro language and the command runner; selection size, size
// and time texts.
#pragma once

#include <ctime>


class String;
class StringArray;

// Expands the %-escapes of text in place and appends run option letters to
// options. 0 when the text may run, 3 when the user cancelled a prompt
// (the text is then left as it was).
int expand_macros(String &text, String &options);
// command with every "%f" and "%F" replaced by word, in one pass (a word
// holding "%F" itself is left alone); other escapes stay whole for the
// macro expansion that runs it.
String command_with_file(const char *command, const char *word);
// path as one word of a command that runs through the macro expansion:
// quoted for the shell, its "%" doubled so that the expansion hands them
// back unchanged, and "./" before a relative path that starts with "-" or
// "+" (the %-escapes of names do the same).
String command_word(const char *path);
// command_with_file with path as that word.
String command_with_path(const char *command, const char *path);
// Expands and runs the command through the shell, applying the run options.
// Answers 3 when the expansion was cancelled (nothing ran), else 0.
int run_command(const char *command, const char *options = "");
// The same for a program and its arguments, started without a shell and
// without escape expansion (every argument reaches it as it is).
int run_program(const char *const argv[], const char *options = "");

// The shell key ("!", "?"): the user's shell with no options.
void shell_key();
// A panelizer record "title,command" chosen in the rescan menu: its command,
// expanded, replaces the directory listing once.
void run_panelizer(const char *record);

// Bytes of the selected entries, or of the current one when one is true;
// directory sizes are computed and stored in their entries. -1 when the
// user stopped a directory walk.
double selection_size(bool one);
// short_time_text and size_text: zelsizes.h.
