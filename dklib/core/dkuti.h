// File and path utilities shared by the whole program: CRC-32, sizes, the
// directory chain, the per-user directory, checksummed blocks, the recursive
// walk, and the content search of files for a typed pattern.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "dkstring.h"
#include "platform.h"

// ---------------------------------------------------------------------------
// CRC-32 (reflected polynomial 0xEDB88320)

uint32_t crc32_update(uint32_t crc, unsigned char byte);
// The complemented CRC of the bytes, starting from 0xFFFFFFFF.
uint32_t crc32_buffer(const void *bytes, size_t length);
// The CRC of a whole file read in blocks of block_size bytes; -1 when the
// file cannot be opened or the buffer cannot be had.
int64_t crc32_file(const char *path, int block_size);

// ---------------------------------------------------------------------------
// Files and paths

// Size from the status, -1 when it cannot be read.
int64_t file_size(const char *path);
// Size of an open file by moving to its end; the position is put back.
int64_t open_file_size(FILE *file);
// 1 for a directory (links followed), else 0.
int is_dir(const char *path);
// 1 for a symbolic link (the link itself, never followed), else 0.
int is_link(const char *path);
// Creates every missing directory of the path; 0, or the error number of
// the first creation that failed (those made before it stay).
int make_path(const char *path, unsigned mode);
// The absolute form of the path ("." and ".." resolved, links resolved as
// far as the path exists); 0 or an error number.
int canonical_path(const char *path, String &out);

// The bytes followed by their CRC-32 (least significant byte first), as
// the whole new contents of the file (plat_replace_file). 0, or 1 when it
// could not be written; the old file then stays as it was.
int save_block(const char *path, const void *bytes, int length);
// Reads back what save_block wrote. 0 when the length and the checksum were
// read whole and agree, 1 when the file cannot be opened, else the number of
// failed conditions (1 to 3). The bytes are only overwritten on success.
int load_block(const char *path, void *bytes, int length);

// The status of a listed entry: the entry itself, never what a link points
// at. 0 or an error number.
int listing_status(const char *entry_path, FileStatus &st);

// The per-user directory (HOME, else "/tmp/", plus RC_PREFIX and name, or
// "_" + name), created when missing; ends with "/".
String rc_dir(const char *name);

class DirChain;

// Where the walk stands at an entry: the directory that holds it and the
// entry's name there. The walk reaches every level by names, each
// directory opened in the one above it, so that the *_at calls of the
// platform layer reach an entry at any depth (a path longer than the
// system's limit cannot be opened whole).
class WalkPlace {
public:
    WalkPlace(DirChain *chain, int level, const char *name) : chain_(chain), level_(level), name_(name) {}
    // The directory holding the entry, opened when first asked for and
    // held by the walk while the callback runs; PLAT_AT_CWD for the root,
    // whose name is its path; -1 when it cannot be opened.
    int dir() const;
    const char *name() const { return name_; }

private:
    DirChain *chain_;
    int level_;
    const char *name_;
};

// What the walk reports of an entry (the numbers are the entry kinds of
// the walk's callers).
enum class WalkEvent {
    file = 1,      // anything that is not a directory, links included
    dir = 2,       // a directory, before its entries
    dir_done = 3,  // the same directory, after its entries
    no_status = 4, // an entry whose status cannot be read
    dir_error = 5, // a directory (the root too) that cannot be read
};

// What a callback answers to an event.
enum class WalkAnswer {
    go_on, // the next event
    skip,  // to dir or dir_error: leave the directory out (no dir_done
           // follows); to any other event the same as go_on
    retry, // do the entry again from its first event (to dir_error: try
           // reading it again)
    stop,  // end the walk at once
};

// One event of the walk, valid while the callback runs.
struct WalkEntry {
    const char *root;     // the path walked, ending with "/"
    const char *path;     // the entry's path, starting with root
    const FileStatus &st; // the entry's own status (lstat)
    bool is_link;         // the entry is a symbolic link
    WalkEvent kind;
    WalkPlace at;         // where the entry is
    int err;              // dir_error, no_status: the system's reason; else 0
};

using WalkCallback = std::function<WalkAnswer(const WalkEntry &entry)>;

// What walk_dir answers when a callback stopped it.
constexpr int WALK_STOPPED = 1;

// The one recursive walk of the program, below path: the names of a
// directory are read and the listing closed before its entries are
// visited. Each directory is opened by its name in the one above it, never
// through a link, so a tree deeper than the system's path limit is walked
// whole; only the innermost few levels stay open. Kinds come from lstat:
// links are reported as themselves and never descended into. Depth 0
// lists nothing, a negative depth has no limit. 255 when the path is
// empty, not a directory, or the callback is absent; otherwise
// WALK_STOPPED when a callback answered stop, or 0. A directory that
// cannot be read is reported as WalkEvent::dir_error (path without a
// trailing "/" for the root); answered with go_on it counts as empty.
//
// With WALK_READ_AHEAD a few threads read the listings of directories the
// walk will reach while it is busy elsewhere; the callback is still called
// in one thread, in the same order, with the same entries. For walks that
// only read: a directory the callback skips may have had its own names
// read (never anything below it).
//
// With WALK_TYPE_ONLY an entry whose kind the directory listing tells is
// reported with only the type bits of st.mode set (every other field zero);
// the callback reads the status itself where it needs it. A walk over names
// alone then costs no status per entry.
//
// With WALK_STREAM and depth 1 each entry is reported as soon as it is read,
// while the directory is open, and no listing is held: for walks whose
// callback changes nothing in the directory (reading a huge one costs no
// memory beyond what the callback keeps).
constexpr int WALK_READ_AHEAD = 1;
constexpr int WALK_TYPE_ONLY = 2;
constexpr int WALK_STREAM = 4;
int walk_dir(const char *path, const WalkCallback &callback, int depth, int flags = 0);

// ---------------------------------------------------------------------------
// Searching files for patterns

constexpr int MAX_PATTERN = 2048;

// Lines read by the last regular-expression search before the matching line
// (or before it gave up).
extern int search_lines_before;

// The pattern's first character picks its kind: "~" a regular expression,
// "$" hexadecimal bytes, a backslash plain text of the rest, else plain
// text. Results: the offset of the match's first byte, -1 for none (or a
// file that cannot be opened), -2 for an unusable pattern. start -1 means
// the current position. The file position is left where it was.
int64_t search_file(const char *pattern, const char *path, int ignore_case, int64_t start);
int64_t search_open_file(const char *pattern, FILE *file, int ignore_case, int64_t start);
int64_t search_bytes(const unsigned char *bytes, int length, FILE *file, int ignore_case, int64_t start);
int64_t search_regex(const char *expression, FILE *file, int ignore_case, int64_t start);
// The same search of a regular file held open as a descriptor, from start
// (at least 0) up to size bytes, what it held when it was opened: a scan of
// many files needs no stream and no position of the file. search_file opens
// only a regular file (-1 for anything else), and searches it so.
int64_t search_descriptor(const char *pattern, int fd, int64_t size, int ignore_case, int64_t start);
// True when search_regex can use the expression (it compiles as the search
// compiles it).
bool search_regex_usable(const char *expression, int ignore_case);

// Decodes "41 42 4344" into bytes (room for MAX_PATTERN); the number of
// bytes, or -1 when the text is not usable.
int hex_decode(const char *text, unsigned char *out);
