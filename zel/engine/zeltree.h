// The directory tree: every directory below "/" in one list of lines, kept in
// zel.tre between runs. Each line is a 14-character size figure, two spaces
// and the directory's absolute path ending in "/"; the separators of the path
// double as the drawing marks of the tree view (a backslash where no later
// line continues that depth). The model never draws; loading, saving and
// rebuilding report through the engine hook.
#pragma once

#include <string>
#include <vector>

#include "zelhook.h"

class StringArray;

extern StringArray dir_tree;
// 1 when dir_tree differs from zel.tre.
extern int tree_modified;

// Where the path of a line starts.
constexpr int TREE_PATH_POS = 16;

bool tree_empty();

// Replaces dir_tree with zel.tre (lines that are not tree lines are left
// out); 0, or -1 with the tree left as it was when the file cannot be read.
int tree_load();
int tree_load(OpHook &hook);
// Writes dir_tree to zel.tre; 0 or -1.
int tree_save();
int tree_save(OpHook &hook);
// Saves a modified tree, then empties it.
void tree_drop();

// Rebuilds dir_tree from "/" (from root in tests: the lines hold absolute
// paths either way). 0, or -1 when the user stopped the walk: the
// directories finished by then stay in the tree.
int tree_rebuild();
int tree_rebuild(const char *root, OpHook &hook);

// Index of the line of path (absolute, ending in "/"), or -1.
int tree_find(const char *path);
// The size figure of path's line, or -1 without one.
double tree_size_of(const char *path);
void tree_set_size(const char *path, double size);
// Appends to list the paths of every line ending in text (letters compared
// without case); the number of entries of list.
int tree_find_suffix(const char *text, StringArray &list);

// A tree line of size and path, marks as they are in path.
std::string tree_line(double size, const char *path);
// Turns the separators that no later line continues into backslashes.
void tree_marks(std::vector<std::string> &lines);
// The path of line n with its marks turned back into "/".
std::string tree_path_of(int n);
