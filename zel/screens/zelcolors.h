// The colour roles of the screens: one name for each use of a colour
// attribute (foreground in the low four bits, background in the next three).
// The viewer's and editor's text colours are values of the options file and
// live with the options.
#pragma once

// ---- every screen
// The status lines' text (bright white on black).
constexpr int STATUS_ATTR = 15;
// The running figures of a long operation (bright cyan).
constexpr int PROGRESS_ATTR = 11;
// A mode that changes what the keys do: the archive badge of the header and
// the hex editing warning (bright white on red).
constexpr int ALERT_ATTR = 79;
// The help text of the command line switches (cyan).
constexpr int HELP_ATTR = 3;

// ---- the file list
// The rows around a list (yellow): the mask and path rows with the version,
// the two figure rows below the list, the banner over a start-up run, the
// tree's path and key rows, the find log and the find results' title.
constexpr int HEADER_ATTR = 14;
// The column heads and the position counter on row 3 (light red).
constexpr int COLUMN_HEAD_ATTR = 12;
// " *** No files found *** " over an empty list (light red).
constexpr int NO_FILES_ATTR = 12;
// A "~" row past the end of the list (light grey).
constexpr int EMPTY_ROW_ATTR = 7;
// A selected entry (black on light grey).
constexpr int SELECTED_ATTR = 112;
// The cursor bar: the entry's own colour with this added (the bright bit of
// the foreground) ...
constexpr int CURSOR_BRIGHT = 8;
// ... except on a selected entry, whose dark grey on light grey would not
// read: light cyan on light grey instead.
constexpr int SELECTED_CURSOR_ATTR = 123;

// ---- menus (the choosers of the file list)
constexpr int MENU_NORMAL_ATTR = 23;  // bright white on blue
constexpr int MENU_CURRENT_ATTR = 47; // bright white on green
constexpr int MENU_TITLE_ATTR = 95;   // bright white on magenta

// ---- the full-screen lists: the directory tree and the find results
// Their rows: the tree's bars and "~" rows, the find results, the hits as
// the find log shows them (cyan).
constexpr int LIST_ROW_ATTR = 3;
// The row under the cursor (bright white on blue).
constexpr int LIST_CURRENT_ATTR = 31;
// A directory's name in the tree (bright cyan).
constexpr int TREE_NAME_ATTR = 11;

// ---- the viewer and the editor
// Their status row for a run from the file list (yellow), put over the
// options file's value.
constexpr int PEK_STATUS_ATTR = 14;
// "<", ">" at a cut row's ends and the transliteration marker (light red).
constexpr int VIEW_MARK_ATTR = 12;
// "$" at a row's end (light green).
constexpr int VIEW_EOL_ATTR = 10;
// The pointer at a match (light magenta).
constexpr int VIEW_MATCH_ATTR = 13;
// The bytes typed while hex editing (light red).
constexpr int HEX_TYPED_ATTR = 12;
