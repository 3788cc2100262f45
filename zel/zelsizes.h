// Directory sizes: the total of all files below a directory.
#pragma once

#include "zelhook.h"

// Total bytes of all files below path (links are counted as themselves,
// never followed), or -1 when the user stopped the walk. Each directory
// finished is reported to the hook (op_hook when none is given).
double dir_size(const char *path);
double dir_size(const char *path, OpHook &hook);
