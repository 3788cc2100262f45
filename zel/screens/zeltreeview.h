// The directory tree on the whole screen: browse, change directory, search,
// and sizes per directory.
#pragma once

#include <string>

// Ctrl+D: the tree view (the tree is loaded, or rebuilt, when empty).
void tree_view();

// The row text of one tree line, head and name as drawn, for a screen of
// width columns: the head with its bars and "--", then the name.
struct TreeRow {
    std::string head, name;
};
TreeRow tree_row(const char *line, int width, bool compact);
