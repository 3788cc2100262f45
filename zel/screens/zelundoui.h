// Alt+U: the newest operation of the run undone, and what became of it on
// status line 1; the log and its checks are the engine's (zelundo).
#pragma once

#include <string>

struct UndoResult;

// The text of status line 1 for an undo; names under base (the work path,
// ending in "/") are shown relative to it.
std::string undo_text(const UndoResult &r, const std::string &base);

// Undoes the newest operation of the program's log; the list is read again
// when something came back.
void undo_last();
