// Directory sizes: the total of all files below a directory.
#pragma once

// Total bytes of all files below path (links are counted as themselves,
// never followed), or -1 when the user stopped the walk.
double dir_size(const char *path);
