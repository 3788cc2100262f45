// Picker mode (--choose FILE, --choose0 FILE): ZEL as a file picker for an
// editor or a script. Enter on a file, or Enter with a selection, hands the
// full paths of the taken entries to FILE (or to standard output for "-")
// and ends the program with status 0; every other way out writes nothing
// and ends it with status 1.
#pragma once

// Takes the picker's options out of argv (argc shrinks with it), before
// anything else reads the command line. The exit status after a message
// on standard error, or -1 to go on.
int picker_options(int &argc, char **argv);
// Before the banner: with "-", standard output is kept for the paths and
// everything else (the banner, the commands run) goes to the terminal. The
// exit status after a message, or -1 to go on.
int picker_open();
bool picker_on();

// Enter (key) on the list: in picker mode it takes the selection, or the
// current file, and the key loop ends. True when the picker dealt with the
// key (took the entries, or said why not); false leaves Enter its usual
// work (a directory is entered, outside picker mode everything).
bool picker_take(int key);
// Entries were taken: nothing more is to run.
bool picker_taken();
// After the console is closed: writes what was taken. The program's exit
// status: 0 when entries were taken and written, else 1.
int picker_finish();
// Back to the start (no picker), for the next run in the same process.
void picker_reset();
