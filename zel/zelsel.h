// Global select, file find and the find results they keep between runs.
#pragma once

class StringArray;

// One result line per hit of the last file find, in the order found; kept
// in zel.ffr between runs.
extern StringArray find_results;

// Replaces find_results with the lines of path (pieces of at most 575
// characters); a file that cannot be opened leaves the list empty.
void find_results_load(const char *path);
// Writes find_results whole, one line each (a result whose path holds a
// line feed is left out); 0, or -1 on failure.
int find_results_save(const char *path);
