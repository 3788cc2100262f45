// The file clipboard: full paths taken to be copied or moved elsewhere. It
// lives in zel.clp in the state directory and is read again at every use,
// so that every running ZEL shares one clipboard and it outlasts a run.
//
// zel.clp is text: a first line "copy" or "move", then one absolute path a
// line, each line ended by a line feed.
#pragma once

#include <string>
#include <vector>

#include "zelcopy.h"

struct Clipboard {
    int mode = CM_COPY; // CM_COPY or CM_MOVE
    std::vector<std::string> paths;
};

// What clipboard_load and clipboard_fetch answer for a file whose text is
// no clipboard (the system's error numbers are positive).
constexpr int CLIP_DAMAGED = -1;
// A larger zel.clp is taken as damaged rather than read into memory.
constexpr long long CLIP_MAX_BYTES = 256LL * 1024 * 1024;

// The text of zel.clp for clip.
std::string clipboard_text(const Clipboard &clip);
// The clipboard of a zel.clp text; false (and clip empty) when the text is
// no clipboard: an unknown first line, a path that is not absolute, an
// empty line, a NUL byte. An empty text is an empty clipboard.
bool clipboard_parse(const std::string &text, Clipboard &clip);

// Reads path into clip: 0 (a missing file is an empty clipboard), an error
// number when it cannot be read, CLIP_DAMAGED. clip is empty unless 0.
int clipboard_load(const char *path, Clipboard &clip);
// Writes clip as the whole new contents of path (a new file renamed over
// the old one): 0 or an error number; EINVAL for a path holding a line
// feed or one that is not absolute, and then nothing is written.
int clipboard_save(const char *path, const Clipboard &clip);

// The clipboard of the program: clipboard_file when the state directory is
// kept, else one that lives in memory for this run. Answers as
// clipboard_load and clipboard_save.
int clipboard_fetch(Clipboard &clip);
int clipboard_store(const Clipboard &clip);

// A new clipboard of mode from paths, leaving out those holding a line
// feed (a line of zel.clp cannot hold one); answers how many were left out.
int clipboard_take(Clipboard &clip, int mode, const std::vector<std::string> &paths);
// The paths of clip that still exist (a dangling link counts), in order,
// into present; answers how many no longer exist.
int clipboard_present(const Clipboard &clip, std::vector<std::string> &present);
// After a cut is pasted: the paths that moved leave clip, the rest stay in
// their order.
void clipboard_drop(Clipboard &clip, const std::vector<std::string> &moved);
