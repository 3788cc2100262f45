// File find: the walk from a start path that collects every entry whose
// name matches one of the masks (and, with a pattern, whose contents hold
// it) as a result line of find_results. The engine never draws: each
// directory entered and each hit go to the hook, which shows the running
// log; its cancel check stops the walk.
#pragma once

#include <ctime>
#include <string>

#include "zelhook.h"

class String;
class TextSplitter;
struct FileStatus;
struct WalkEntry;
enum class WalkAnswer;

// The masks of the current run (space, comma, semicolon and tab separate
// them; at most 32).
extern TextSplitter find_masks;
// The content pattern with its kind prefix ("\" text, "$" hex bytes, "~" a
// regular expression), empty for a name search.
extern String find_pattern;
extern bool find_pattern_nocase;
extern String find_start_path;

// "Mmm dd hh:mm  size | path": the modification time, the size ("[DIR]"
// for a directory) right-aligned in at least five columns, then the path.
std::string find_result_line(const char *path, const FileStatus &st, time_t now);
// The path of a result line: the text after its first " | " (the whole
// line when it has none).
const char *find_result_path(const char *line);

// True when the content pattern can be searched for; a regular expression
// that does not compile has had its error reported through the regexp hook.
bool find_pattern_usable();

// True when the base name of path matches one of find_masks.
bool find_name_matches(const char *path);

// The walk callback of file find; stop when the hook asked to stop.
WalkAnswer find_visit(const WalkEntry &entry);

// Empties find_results and walks find_start_path with find_visit, each
// directory and hit reported to hook. The number of hits; stopped tells
// whether the user stopped the walk (the hits before the stop stay).
int find_files(OpHook &hook, bool *stopped = nullptr);
