// The key loop and its key table.
#pragma once

#include <utility>
#include <vector>

// Runs until an exit key leaves (0).
int main_loop();

// One key of the loop after the redraw: letters folded to lower case, both
// status lines cleared, the key dispatched. 0 when an exit key leaves.
int handle_key(int key);

// Every key the loop dispatches in some work mode, as the inclusive ranges
// (first, last) of its tables, for what lists the keys.
std::vector<std::pair<int, int>> key_map_ranges();
