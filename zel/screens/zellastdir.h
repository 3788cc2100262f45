// The directory handed at exit to the shell that started the program: a
// child cannot change its shell's directory, so it writes the directory into
// the file that ZEL_LASTDIR names and into the one of --cwd-file, and a
// shell function around zel changes there afterwards.
#pragma once

#include <string>

struct LastDir {
    std::string cwd_file; // of --cwd-file; empty without one
    bool handed = false;  // a leaving key or switch has written it
};
extern LastDir last_dir;

// Takes every "--cwd-file FILE" and "--cwd-file=FILE" before a "--" out of
// the arguments (the others keep their order; the last one given wins) and
// makes FILE (taken from the start directory) empty, so that a name that cannot be written is known before
// the screen opens. 0, or 2 after a message on standard error.
int take_cwd_file(int &argc, char **argv);

// Writes dir (one line without its line end) into both files. Called by
// whatever decides where the program leaves to; the last call wins.
void write_last_dir(const char *dir);
// At the very end, also after a termination signal: the work path (its
// trailing "/" dropped), when nothing was written before.
void hand_over_work_path(const char *work_path);
