// The trash, as the freedesktop.org Trash standard (1.0) lays it out,
// so that the desktop's tools and ZEL share it: which trash directory takes
// an entry, moving an entry in (its info file first, then one rename),
// listing every trash of the user, putting an entry back and erasing it for
// good. Never draws; the walks report to the hook they are given.
#pragma once

#include "zelcopy.h"
#include "zelhook.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// What trash_entry answers when no trash directory can take the entry; its
// other answers are 0 and system error numbers.
constexpr int TRASH_NONE = -1;

// A trash directory, which holds files/ and info/, and the directory its
// relative Path= values start from. Both end in "/".
struct TrashDir {
    std::string path;
    std::string top;
};

// One entry in a trash: what trash_entry left behind, or what trash_list
// found.
struct TrashItem {
    std::string original;  // the absolute path it had
    std::string file_path; // <trash>files/NAME: the entry itself
    std::string info_path; // <trash>info/NAME.trashinfo
    std::string deleted;   // "YYYY-MM-DDThh:mm:ss", local time
    uint64_t dev = 0, ino = 0; // of file_path as it was left or listed
    bool is_dir = false;
    double size = -1;      // bytes (of a directory's whole tree); -1 unknown
};

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share;
// empty without either. No trailing "/".
std::string trash_data_home();

// The trash that takes the entry at path, its directories made when
// missing: the home trash for an entry on the file system of the data home,
// else $top/.Trash/$uid (when $top/.Trash is a sticky directory, not a
// link) or $top/.Trash-$uid of the file system's top directory. 0,
// TRASH_NONE, or the error that the entry's directory gives.
int trash_dir_for(const char *path, TrashDir &out);

// Moves the entry at path into its trash by one rename (never a copy):
// 0 with left telling what it left, TRASH_NONE, or an error number; on an
// error nothing is left in the trash.
int trash_entry(const char *path, TrashItem &left);
// The same into a trash already chosen.
int trash_entry_in(const char *path, const TrashDir &trash, TrashItem &left);

// Path= values: every byte but the unreserved characters of URLs and "/"
// written as "%XX".
std::string trash_encode_path(const std::string &path);
// "%XX" back to its byte; a "%" without two hexadecimal digits stays.
std::string trash_decode_path(const std::string &text);
// The whole text of the info file of an entry trashed at the time when.
std::string trash_info_text(const std::string &original, time_t when);
// The Path= (still encoded) and DeletionDate= of an info file's text; false
// for a text that is no trash info (no "[Trash Info]" group, no path).
bool trash_parse_info(const std::string &text, std::string &path, std::string &date);

// Every trash directory of the user that exists, each once: the home trash,
// then those of the file systems mounted at points.
std::vector<TrashDir> trash_dirs(const std::vector<std::string> &points);
// What those trashes hold, newest first; the size of a directory is not
// known yet.
std::vector<TrashItem> trash_list(const std::vector<TrashDir> &dirs);
// The sizes not known yet, each from a walk of the directory that reports
// to the hook; once the hook stops a walk, the sizes left stay unknown.
void trash_fill_sizes(std::vector<TrashItem> &items, OpHook &hook);

// Puts the item back at target (an absolute path), making the directories
// above it: 0, EEXIST when target is taken (nothing changes then), ESTALE
// when the item is not as it was left or listed, or an error number. An
// entry that has to go to another file system is copied there and removed
// (the hook answers the copy's questions). Undoing a trash_entry is
// trash_restore(left, left.original.c_str(), hook).
int trash_restore(const TrashItem &item, const char *target, OpHook &hook);
// Erases the item for good through the erase engine, then its info file:
// CR_OK, CR_ERROR (err, when given, tells why) or CR_ABORTED.
CopyResult trash_erase(const TrashItem &item, OpHook &hook, int *err = nullptr);
