// Command-line option scanner: one option per call, in the manner of POSIX
// getopt, except that arguments which are not options are handed out in
// place (as '+'), so options and file names may be mixed in any order.
#pragma once

extern int scan_index;        // index of the next argument to examine (starts at 1)
extern int scan_errors;       // 1: messages are written on standard error
extern const char *scan_arg;  // argument of the last option, or the last
                              // non-option argument; null for none
extern int scan_letter;       // letter of the last option, also of one that
                              // was reported as unknown or missing its argument

// Returns the next option letter, '+' (43) for a non-option argument (in
// scan_arg), '?' (63) for an unknown letter or, with a missing argument, '?'
// or ':' (when letters begins with ':'), and -1 at the end: no arguments
// left, a lone "-", or "--" (which is stepped over). A letter followed by ':'
// in letters takes an argument: the rest of its word, else the next word.
int scan_options(int argc, char *const argv[], const char *letters);

// Back to the initial state, for scanning another argument vector.
void scan_options_reset();
