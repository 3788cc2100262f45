// The file list: its entries, their order, the cursor, the selection and
// the totals. This unit never draws; the list screen lays out its rows and
// learns of changes through list_changed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform.h"
#include "scroll.h"

struct ScrollRange;

// ---------------------------------------------------------------- file entry
enum { WM_NORMAL = 0, WM_ARCHIVE = 1 };

// The part of a file's record the list keeps (the size is the entry's
// _size). Other fields of the record are read from the file where needed.
struct EntryStatus {
    int64_t mtime = 0, atime = 0, ctime = 0;     // seconds since the epoch
    unsigned mode = 0;                           // type and permission bits
    unsigned uid = 0, gid = 0;
    unsigned nlink = 0;
};

// The colour of an entry that no colour list names: a file (light grey),
// a directory (cyan).
constexpr int FILE_COLOR = 7;
constexpr int DIR_COLOR = 3;

// An entry of the list. A directory of a million entries is read into
// memory whole, so an entry is small: its name is kept right behind its
// fields in the same block (_name ends the record), the attributes are
// kept as bits, the display row lives in the list screen's cache, and the
// blocks come from a store of large chunks rather than one allocation each.
// Entries are made with make() and destroyed with delete.
class FileEntry {
public:
    // st may be null (the entry's status is read), link may be -1 (tested).
    static FileEntry *make(const char *name, const FileStatus *st, int link);
    static void operator delete(void *p);
    ~FileEntry() = default;
    FileEntry(const FileEntry &) = delete;
    FileEntry &operator=(const FileEntry &) = delete;

    void refresh(const FileStatus *st, int link);
    void set_size(double size);
    // The size as totals and the size order count it: a directory whose
    // size is not computed counts 0.
    double counted_size() const { return _size < 0 ? 0 : _size; }
    // Forgets the display row of the list screen: the next draw formats the
    // entry again.
    void drop_view();

    // The attribute string "DV----RHSA", in a buffer that holds until a few
    // more calls. The stored flags cost a call per entry, so they are read
    // here, on first use, for the rows drawn, the hidden-files rule and the
    // attribute order, not for every entry read.
    const char *mode_str();
    // The attributes as bits (ATTR_*), the stored flags once read.
    unsigned attrs() const { return _attrs; }
    // Reads the stored flags into the attributes, once.
    void read_stored_flags();
    // Takes attributes read afresh (stored flags included).
    void set_attrs(unsigned attrs);
    // The name as listed, its part after the last "/", its extension.
    const char *name() const;
    const char *name_ext() const;
    const char *ext() const;
    // The record kept, widened to a file record (the fields not kept are 0).
    FileStatus status() const;

    double _size = 0;                     // -1: directory size not computed
    EntryStatus _st;
    uint32_t _view_stamp = 0;             // names the display row in the screen's cache
    uint16_t _name_ext = 0;               // offset into _name of its last part
    uint16_t _ext = 0;                    // offset into _name of the extension (the end: none)
    uint8_t _attrs = 0;
    uint8_t _color = FILE_COLOR;
    uint8_t _sel = 0;
    bool _is_link = false;
    bool _is_dir = false;
    bool _flags_read = false;             // the stored flags are in _attrs
    char _type_str[3] = "--";
    char _name[];                         // the name, to the end of the block

private:
    FileEntry() : _view_stamp(new_stamp()) {}
    static uint32_t new_stamp();
    static void *operator new(size_t, void *where) { return where; }
};

using OwnedEntry = std::unique_ptr<FileEntry>;

// The record of a name: stat, or the lstat record for a dangling link.
// 0 when the name exists; otherwise the error of lstat, and st is left
// zeroed.
int entry_status(const char *name, FileStatus &st);
// The same record, and in link whether the name is a symbolic link: one
// status call for a name that is not a link.
int entry_status_link(const char *name, FileStatus &st, int &link);

// The mode bits as ls -l shows them, "drwxr-xr-x" and the set-id and
// sticky letters, into out (ten characters and the end). A symbolic link is
// "l" with the bits every Linux link has, whatever its target's are.
void unix_mode_text(unsigned mode, bool link, char out[11]);

// Time of the entry chosen by time_type (0 change, 1 modify, 2 access).
int64_t entry_time(const FileEntry *fi, int time_type);

struct FileTotals {
    double files_size = 0;
    int sel_count = 0;
    double sel_size = 0;
    double free_bytes = 0;
    double total_bytes = 0;
    double block_size = 0;
};

// The slots of the list: it has no fixed limit. Writing any index makes the
// list long enough for it; reading past the last slot gives nullptr.
class FileSlots {
public:
    FileEntry *&operator[](int i)
    {
        if (size_t(i) >= slots_.size())
            slots_.resize(size_t(i) + 1, nullptr);
        return slots_[size_t(i)];
    }
    FileEntry *operator[](int i) const { return size_t(i) < slots_.size() ? slots_[size_t(i)] : nullptr; }
    int slots() const { return int(slots_.size()); }
    // Forgets every slot (the entries themselves are the caller's).
    void forget()
    {
        slots_.clear();
        slots_.shrink_to_fit();
    }
    void swap(FileSlots &other) { slots_.swap(other.slots_); }

private:
    std::vector<FileEntry *> slots_;
};

extern FileSlots files_list;
extern int files_count;
extern ScrollRange file_list_index;
extern int work_mode;
extern FileTotals totals;

// Full path of the entry, in a shared buffer valid until the next call.
const char *entry_full_name(const FileEntry *fi, int with_slash);
int entry_color(const FileEntry *fi);
// While one lives, entry_color searches the colour lists once per extension
// (and type key) instead of once per entry: a reading of the list holds one,
// and the colour lists do not change during it.
struct ColorCache {
    ColorCache();
    ~ColorCache();
    ColorCache(const ColorCache &) = delete;
    ColorCache &operator=(const ColorCache &) = delete;
};
void update_totals();
void pack_files_list();
// Destroy every entry and empty the list and the totals.
void clear_files_list();
// Keeps the cursor on an entry of the list (0 when the list is empty).
void clamp_cursor();
// The entry under the cursor; nullptr when the list is empty.
FileEntry *current_entry();
// Puts the cursor on the first entry of that name (ASCII case ignored with
// nocase); false when there is none.
bool go_to_entry(const char *name, bool nocase = false);

// The entries a command takes: the selection, or with `one` the current
// entry only. Commands without an Alt form take the current entry when
// nothing is selected (one = !any_selected()).
bool any_selected();
bool entry_taken(int i, bool one);

// What changed in the list; the list screen listens and redraws: the
// totals, the order of the same entries, or the entries themselves.
enum { LIST_TOTALS = 1, LIST_ORDER = 2, LIST_ROWS = 3 };
using ListListener = void (*)(int what);
extern ListListener list_changed;
// Rows the list screen shows at once, asked whenever the window onto the
// list is placed again; the list screen answers it.
extern int (*list_rows)();
