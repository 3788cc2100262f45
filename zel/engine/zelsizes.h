// Directory sizes: the total of all files below a directory.
#pragma once

#include "zelhook.h"

#include <ctime>

// Total bytes of all files below path (links are counted as themselves,
// never followed), or -1 when the user stopped the walk. Each directory
// finished is reported to the hook (op_hook when none is given).
double dir_size(const char *path);
double dir_size(const char *path, OpHook &hook);

// "Mmm dd hh:mm" or "Mmm dd  yyyy"; buffer holds at least 26 characters.
char *short_time_text(time_t time, char *buffer);
// The same against a given "now" (the clock is read once by the caller).
char *short_time_text(time_t time, char *buffer, time_t now);
// "123b", "2k", "5m"; buffer holds at least 32 characters.
char *size_text(double bytes, char *buffer);
