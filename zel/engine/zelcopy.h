// Copy, move and symlink engine, the overwrite decision, and erase; and the
// commands of their keys (zelcopycmd), which ask for the target and walk the
// taken entries of the list.
#pragma once

#include <cstddef>
#include <string>

#include "zelhook.h"

class String;

// Modes of copy_move_files.
enum { CM_COPY = 0, CM_MOVE = 1, CM_LINK = 2 };

// Results of every per-entry step. The erase steps answer 0, 1 and 255 with
// the same meaning.
enum CopyResult : int { CR_OK = 0, CR_ERROR = 1, CR_SKIPPED = 200, CR_ABORTED = 255 };

// Overwrite modes (over_mode of CopyState); 3 is not used.
enum { OM_ASK = 0, OM_ALWAYS = 1, OM_NEVER = 2, OM_IF_NEWER = 4 };

// One run of a copy, move or link command; create it zeroed ("CopyState st{};").
struct CopyState {
    int no_totals;       // the size count for the totals was cancelled
    double total_bytes;  // bytes of everything to process
    int total_count;     // entries to process
    double done_bytes;   // bytes of the files finished (or skipped at the question)
    double copied_bytes; // bytes of the files written
    int no_free_check;   // free space is not checked per file
    int over_mode;       // OM_*
    int abort;           // a question was answered with Abort or Escape
    int err;             // the system's reason for the last step that failed
                         // (CR_ERROR), for the question that follows
    char title[32];      // "FILE OPERATION: COPY" and friends
    OpHook *hook;        // what the run reports to and asks; null: op_hook
    // The free space of the target directory last looked at, less what the
    // files copied there since will take: a directory costs one look, not
    // every file (a look again only when the figure runs short).
    std::string space_dir;
    double space_left;
};

constexpr std::size_t COPY_BUFF_SIZE = 1048576;

// The copy buffer: exists only while copy_move_files runs (or while a caller
// such as the classify tool holds one through copy_buff_acquire).
extern char *copy_buff;

// Allocates copy_buff for a caller that runs copy_file/move_file outside
// copy_move_files; false when it cannot be allocated. Pair with
// copy_buff_release.
bool copy_buff_acquire();
void copy_buff_release();

// Removes the target file a copy is writing right now, if any. The signal
// teardown calls it, so that a run ended by a signal never leaves a partial
// file under the target's name.
void copy_remove_partial();

// The command of the copy, move and link keys: `one` = the current entry only.
void copy_move_files(bool one, int a_mode);

// src is a full path; dst the full path the entry gets.
CopyResult copy_file(const char *src, const char *dst, CopyState &state);
CopyResult move_file(const char *src, const char *dst, CopyState &state);
CopyResult copy_dir(const char *src, const char *dst, CopyState &state);
CopyResult move_dir(const char *src, const char *dst, CopyState &state);
// A symbolic link named dst pointing at src (an absolute path).
CopyResult link_entry(const char *src, const char *dst, CopyState &state);

// The canonical form of a directory path, ending in "/" (the path itself
// when it cannot be resolved).
std::string canonical_dir(const char *path);
// False when both name the same file (same canonical text, or same device and
// inode).
bool paths_differ(const char *a, const char *b);
// True when a and the directory that will hold b lie on different file systems.
bool drives_differ(const char *a, const char *b);
// Free bytes (for the user) of the file system holding the directory of path;
// false when it has no usable figures (a pseudo file system such as /proc
// reports no blocks at all), and then no free-space check applies.
bool free_space_of(const char *path, double &free_bytes);
// True when dst may be written (it does not exist or may be replaced); the
// overwrite question goes to the hook when the mode leaves it open.
bool ask_overwrite(const char *src, const char *dst, CopyState &state);

// The command of the erase keys.
void erase_files(bool one);
// counter may be null; CR_OK done, CR_ERROR failed (the system's reason in
// *err when err is given).
CopyResult erase_file(const char *path, double *counter, int *err = nullptr);
// counter may be null; CR_OK done, CR_ERROR failed (the reason in *err as
// for erase_file), CR_ABORTED stopped by the user. Without a hook, op_hook
// is asked.
CopyResult erase_tree(const char *path, double *counter);
CopyResult erase_tree(const char *path, double *counter, OpHook &hook, int *err = nullptr);

// Asks for the target directory of a copy, move or link run. The question is
// shown, `text` holds the start value and receives the answer. Tests
// replace it to give the target directly.
using CopyTargetPrompt = bool (*)(const char *question, String &text);
extern CopyTargetPrompt copy_target_prompt;
bool copy_target_path_prompt(const char *question, String &text);
