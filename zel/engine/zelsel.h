// Global select.
// The select engine changes the selection flags of the file list, or drops
// entries from it, and reports its long passes through the engine hook; it
// never draws (the menus and prompts are in zelselui).
#pragma once

#include <ctime>

class OpHook;
class String;
class StringArray;

// ---------------------------------------------------------------- masks

// The mask rewrite of "Mask auto expand": a mask without "*" or "?" gets
// "*" appended, and "*" in front when it begins with "."; "**" becomes "*".
void expand_mask(String &mask);

enum class MaskOp {
    add_dirs,   // select the matching entries, directories included
    add_files,  // select the matching entries, directories skipped
    sub,        // deselect the matching entries, directories included
};

// Splits text at spaces into at most 32 masks and applies op to every entry
// whose name matches one of them (case folded). With expand on, every mask
// goes through expand_mask first.
void select_by_masks(const char *text, MaskOp op, bool expand);

// ---------------------------------------------------------------- whole list

// Every entry, or every entry but the directories, becomes selected.
void select_all(bool with_dirs);
// The files flip their flag; directories keep theirs.
void select_reverse();
// Nothing stays selected, directories included.
void select_clear();

enum class HideWhat { unselected, selected, dirs, dotfiles };
// Drops the entries of that kind from the list (the files stay on disk);
// the others keep their order.
void hide_entries(HideWhat what);

// ---------------------------------------------------------------- different

// Why a + name and b + name differ, the first that holds: 1 the first does
// not exist, 2 the second does not, 3/4 its status cannot be read, 5/6 it
// is a directory, 7 the sizes differ, 8 the contents differ or cannot be
// read; 0 when they are the same.
int files_differ(const char *a, const char *b, const char *name);

// Selects the files of the list that differ from their namesakes in target
// (which ends in "/"), deselects the others; directories keep their flags.
// The hook hears each name (Step::comparing) and may stop the pass: false
// then, and the files not reached keep their flags.
bool select_different(const char *target, OpHook &hook);

// ---------------------------------------------------------------- same

// Parts of the local-time text "Www Mmm dd hh:mm:ss yyyy" compared.
enum class TimePrecision {
    full,    // the whole text
    date,    // weekday, month, day and year
    time,    // hours, minutes and seconds
    minute,  // hours and minutes
};
bool time_texts_equal(time_t t1, time_t t2, TimePrecision precision);

enum class SameWhat { name, ext, size, time, time_minute, date, date_time, mode, type };
// Every entry, directories and the one under the cursor included, becomes
// selected when it shares the property with the entry under the cursor,
// else deselected. The time is the one the option time_type names.
void select_same(SameWhat what);

// ---------------------------------------------------------------- content

// False when the content search cannot use the pattern (empty, bad hex
// digits, an expression that does not compile: its error is reported).
bool content_pattern_usable(const char *pattern, bool ignore_case);

// Selects the files whose contents hold pattern (a content-search pattern,
// its kind in its first character), deselects the other files; a file that
// cannot be opened does not hold it. Directories keep their flags. The hook
// hears every file scanned (scanned()) and may stop the pass: false then,
// and the files not reached keep their flags.
bool select_by_content(const char *pattern, bool ignore_case, OpHook &hook);
