// Entry point, global paths and state, the file entry and the file list.
#pragma once

#include "platform.h"

#include <cstdint>

class String;
class TextSplitter;
struct ScrollRange;

// ---------------------------------------------------------------- paths and state
// Every directory path ends in "/".
extern String work_path;
extern String startup_path;
extern String home_path;
extern String tmp_path;
extern String state_dir;

extern String opt_file;          // state_dir + "zel.opt"
extern String conf_file;         // state_dir + "zel.cfg" or a system-wide file
extern String tree_file;         // state_dir + "zel.tre"
extern String history_file;      // state_dir + "zel.hst"
extern String find_results_file; // state_dir + "zel.ffr"

extern String shell_prog;
extern String user_name;
extern String group_name;
extern String host_name;

extern String archive_name;      // archive being browsed, empty otherwise
extern String archive_path;      // directory inside the archive, empty or ending in "/"
extern String archive_list_file; // temporary listing file of the archive script
extern String external_panelizer;

extern String files_mask;
extern TextSplitter files_mask_list;

// System-wide configuration candidates, tested in order when the per-user
// zel.cfg is not readable; the last readable one wins. Null-terminated.
// Tests replace it.
extern const char *const *conf_candidates;

// ---------------------------------------------------------------- start-up and teardown
int zel_main(int argc, char **argv);      // the whole life of the program
void init();                              // work path .. first directory read
void init_paths();                        // the path, name and shell part of init()
void process_command_line(int argc, char **argv);
void done();                              // teardown: tree, options, lists, archive list file
int exit_menu(const char *path);          // 1 to stay, 0 to leave
const char *help_text();                  // the help screen text, newline separated

// Termination signals are only recorded by the handler; the teardown runs
// here, at a safe point (key wait, esc_break). Never returns when a signal
// is pending: runs done(), restores the terminal, prints the message and
// exits with status 200.
void check_signal();
int pending_signal();                     // the recorded signal number, 0 when none
void install_signal_handlers();

// ---------------------------------------------------------------- file entry
constexpr int MAX_FILES = 64000;

enum { WM_NORMAL = 0, WM_ARCHIVE = 1 };

class FileEntry {
public:
    // st may be null (the entry's status is read), link may be -1 (tested).
    FileEntry(const char *name, const FileStatus *st, int link);
    ~FileEntry();
    FileEntry(const FileEntry &) = delete;
    FileEntry &operator=(const FileEntry &) = delete;

    void refresh(const FileStatus *st, int link);
    void set_size(double size);
    void drop_view();
    const char *view();                   // the display line, con_max_x() wide

    // Checked accessors: a missing field is an internal error.
    const char *name() const;
    const char *name_ext() const;
    const char *ext() const;

    char *_name = nullptr;
    const char *_name_ext = nullptr;      // into _name
    const char *_ext = nullptr;           // into _name
    FileStatus _st;
    char _type_str[3] = "--";
    int _is_link = 0;
    int _is_dir = 0;
    char _mode_str[11] = "----------";
    double _size = 0;                     // -1: directory size not computed
    char *_view = nullptr;
    int _color = 7;
    int _sel = 0;
};

// The record of a name: stat, or the lstat record for a dangling link.
// 0 when the name exists; otherwise st is left zeroed.
int entry_status(const char *name, FileStatus &st);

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

extern FileEntry *files_list[MAX_FILES];
extern int files_count;
extern ScrollRange file_list_index;
extern int work_mode;
extern FileTotals totals;

// Full path of the entry, in a shared buffer valid until the next call.
const char *entry_full_name(const FileEntry *fi, int with_slash);
int entry_color(const FileEntry *fi);
void update_totals();
void pack_files_list();
// Destroy every entry and empty the list and the totals.
void clear_files_list();
// Rows of the list on screen: screen rows - 7, at least 1.
int list_page_size();
