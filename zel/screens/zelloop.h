// The key loop and its key table, and the commands that open entries, go to
// the parent, show the help list and toggle columns; the mask prompt, the
// rescan, arrange and reorder menus.
#pragma once

// Runs until an exit key leaves (0).
int main_loop();

// One key of the loop after the redraw: letters folded to lower case, both
// status lines cleared, the key dispatched. 0 when an exit key leaves.
int handle_key(int key);


// F (nullptr: prompt at the mask) and Ctrl+F ("*").
void set_files_mask(const char *mask);
void rescan_menu();              // Alt+R
