// The remembered inputs of the prompts (zel.hst) and the results of the last
// file find (zel.ffr): the lists kept between runs.
#pragma once

class StringArray;

// History ids of the prompts that remember their input.
enum {
    HID_SELECT_MASK = 20,
    HID_SELECT_SEARCH = 30,
    HID_MAKE_DIR = 40,
    HID_FIND_MASK = 50,
    HID_FIND_PATTERN = 70,
    HID_ENTRY_TIME = 80,
    HID_PARAMETER = 100,
    HID_FILES_MASK = 110,
    HID_COMMAND = 120,
    HID_PATH = 130,
    HID_CHDIR = 140,
};

// Every remembered input of every prompt: "%8d," id prefix, then the text;
// newest first within each id.
extern StringArray line_history;

void history_add(int id, const char *text);
// The n-th text (0 = newest) of an id without its prefix, or nullptr.
// Valid until the history changes.
const char *history_get(int id, int n);
int history_count(int id);
int history_find(int id, const char *text);
// n = -1 removes every text of the id.
void history_remove(int id, int n);

// zel.hst: read at start-up (the list is emptied first), written by
// save_options. Both answer 0, or -1 when the file cannot be opened.
int history_load(const char *path);
int history_save(const char *path);

// One result line per hit of the last file find, in the order found; kept
// in zel.ffr between runs.
extern StringArray find_results;

// Replaces find_results with the lines of path (pieces of at most 575
// characters); a file that cannot be opened leaves the list empty.
void find_results_load(const char *path);
// Writes find_results whole, one line each (a result whose path holds a
// line feed is left out); 0, or -1 on failure.
int find_results_save(const char *path);
