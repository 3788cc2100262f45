// The options record and its file, and the configuration file with the
// lists it fills.
#pragma once

#include <cstddef>

#include "clusters.h"
#include "dkstring.h"

// Option block of the internal viewer; lives inside `opt` and is saved with it.
struct PekViewerOptions {
    int auto_size;
    int x1, x2, y1, y2;
    int cn;          // normal colour
    int ch;          // grid rows and ruler
    int cs;          // status line colour, set to 14 before every run
    int status;
    int bsize;
    int tabsize;
    int line_width;
    int filter_bs;
    int expand_tabs;
    int hex_mode;
    int dec_pos;
    int grid;
    int show_eol;
    char pattern[132];
    int nocase;
};

// Option block of the internal editor; lives inside `opt` and is saved with it.
struct PekEditorOptions {
    int auto_size;
    int x1, x2, y1, y2;
    int cn;
    int ch;
    int cs;          // status line colour, set to 14 before every run
    int status;
    int tabsize;
    int max_line;
    int reserved;
    int auto_indent;
    int insert_mode;
    char pattern[132];
    int nocase;
    char pipe_cmd[128];
};

constexpr int LAST_TARGET_SLOTS = 13;
constexpr int LAST_TARGET_SIZE = 512;

// Every user-changeable setting. Written to zel.opt as raw bytes, so the
// layout is fixed (checked below) and must never change silently.
struct Options {
    int sort_order;
    int sort_direction;
    int reserved1;
    char last_target[LAST_TARGET_SLOTS][LAST_TARGET_SIZE];  // 0 copy, 1 move, 2 symlink
    int show_size;
    int show_time;
    int show_mode;
    int show_group;
    int show_owner;
    int show_type;
    int time_type;             // 0 change, 1 modify, 2 access
    int long_name_view;
    int auto_tree;
    int compact_tree;
    int tree_sizes;
    int cd_tree;
    int show_hidden;
    int allow_beep;
    int use_colors;
    int use_dir_colors;
    int copy_free_space_check;
    int copy_calc_totals;      // 0 off, 1 yes, 2 preliminary
    int copy_keep_mode;
    int tag_mark_type;
    int internal_viewer;
    int internal_editor;
    int mask_auto_expand;
    int shell_cls;
    int reserved2;
    int show_user_free;
    int menu_borders;
    int lynx_navigation;
    int dynamic_scroll;
    int auto_mount;
    int keep_selection;
    int bytes_freed;
    PekViewerOptions viewer_opts;
    PekEditorOptions editor_opts;
};

constexpr int OPT_RECORD_SIZE = 7324;
constexpr int OPT_FILE_SIZE = OPT_RECORD_SIZE + 4;

static_assert(sizeof(PekViewerOptions) == 208);
static_assert(sizeof(PekEditorOptions) == 320);
static_assert(sizeof(Options) == OPT_RECORD_SIZE);
static_assert(offsetof(Options, last_target) == 12);
static_assert(offsetof(Options, show_size) == 6668);
static_assert(offsetof(Options, time_type) == 6692);
static_assert(offsetof(Options, use_dir_colors) == 6728);
static_assert(offsetof(Options, tag_mark_type) == 6744);
static_assert(offsetof(Options, reserved2) == 6764);
static_assert(offsetof(Options, bytes_freed) == 6792);
static_assert(offsetof(Options, viewer_opts) == 6796);
static_assert(offsetof(Options, editor_opts) == 7004);
static_assert(offsetof(PekViewerOptions, cs) == 28);
static_assert(offsetof(PekViewerOptions, tabsize) == 40);
static_assert(offsetof(PekViewerOptions, pattern) == 72);
static_assert(offsetof(PekViewerOptions, nocase) == 204);
static_assert(offsetof(PekEditorOptions, cs) == 28);
static_assert(offsetof(PekEditorOptions, tabsize) == 36);
static_assert(offsetof(PekEditorOptions, pattern) == 56);
static_assert(offsetof(PekEditorOptions, nocase) == 188);
static_assert(offsetof(PekEditorOptions, pipe_cmd) == 192);

extern Options opt;

// The fields of opt that take one of a few values (0 .. states-1): the
// toggles menu cycles them, and a loaded options file must keep them in range.
struct OptionRange {
    int *field;
    int states;
};
extern const OptionRange option_ranges[];    // ended by a null field

// Lists and values filled by the configuration file.
extern String viewer_cmd;             // external viewer, "%f"/"%F" stand for the file
extern String editor_cmd;             // external editor
extern String ext_colors[16];         // per colour: upper-cased run of keys, e.g. ".C.H.CPP."
extern String path_bookmarks[10];     // slots 1..9 from bookmark1..bookmark9
extern StringArray archive_masks;     // one file-name mask per element
extern StringArray user_externals;    // "title,key,exts.,command"
extern StringArray view_filters;      // "mask,command"
extern StringArray panelizers;        // "title,command"
extern TextSplitter trim_tree;        // paths the directory tree skips
extern TextSplitter trim_locate;
// AutoRefresh: the list follows the changes others make to the work path.
extern bool auto_refresh;
// What the configuration file holds that cannot be taken (a value out of
// its range), for the status lines; empty when nothing.
extern String config_notice;
// Mouse=on / Mouse=off: whether the screens take the mouse (on unless the
// file says otherwise; each read starts from on).
extern bool use_mouse;

// The list's mode column: the attribute string (the default) or, with
// ModeColumn=unix, the mode bits as ls -l shows them.
enum { MODE_COLUMN_ATTRIBUTES = 0, MODE_COLUMN_UNIX = 1 };
extern int mode_column;
// A line of the configuration file whose value could not be taken, said
// for the status line; empty when every value was taken.
extern String config_notice;

void set_option_defaults();
bool load_options();                  // true when zel.opt was valid and loaded
// After any change of the options: the time order 'D' reads 'T' (both sort
// by time), and with every column off the type column is turned on.
void settle_view_options();
void save_options();                  // zel.opt, zel.hst, zel.ffr
// With NO_COLOR set and not empty, "Use colors" is off for this run; the
// options file keeps what it held.
void apply_no_color();

// Reads the options, histories, find results and the configuration file;
// false when zel.opt was unusable (the defaults are in force then).
bool load_config();
// One line of the configuration file without its line end, as load_config
// reads it: fills the lists above; a line of 1024 characters or more, a
// comment or an unknown line changes nothing.
void config_line(const char *line);
int key_from_name(const char *name);

// Adds the colours of an LS_COLORS-style text ("*.tar=01;31:ex=01;32:...")
// to `ext_colors`, skipping keys the configuration already placed.
void add_ls_colors(const char *colors);
// The same for a DIR_COLORS-style file (lines such as ".tar 01;31", "EXEC 01;32").
void add_dir_colors_file(const char *path);
