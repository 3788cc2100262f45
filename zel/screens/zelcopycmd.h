// The copy and move runs of the commands (the C, M, L and E keys are
// declared with their engine, zelcopy.h): a run over full paths that come
// from elsewhere than the list, such as the file clipboard.
#pragma once

#include <string>
#include <vector>

// Copies (CM_COPY) or moves (CM_MOVE) each of the full paths into the
// directory target as the copy and move keys do once their target is
// known: the totals, the free-space checks, every question, the progress
// and the summary. The paths that moved go to moved, in order. The list is
// read again afterwards (keeping the selection): the target or a source may
// be what it shows.
void copy_paths_into(const std::vector<std::string> &paths, int a_mode, const char *target,
                     std::vector<std::string> &moved);
