// Changing entries in place: the attribute text "DV----RHSA" and its editor,
// renaming the current entry, and the entry-edit menu (attributes, Unix
// mode, owner and group, times, the target of a symbolic link).
#pragma once

// The attribute string of attribute bits (ATTR_* of platform.h).
void attr_text(unsigned attrs, char out[11]);
// 0 and the path's attribute string, or 1 with "----------".
int get_attr_text(const char *path, char out[11]);
// Applies positions 6..9 of text (R, H, S, A; any other character clears
// the bit; "?" keeps the file's current value). 0 on success, 1 on failure
// (with the system's reason in *err when err is given).
int set_attr_text(const char *path, const char *text, int *err = nullptr);
// The attribute box over text (in and out); with sel the rows also offer
// " ? " (keep each file's own). True when the user accepted.
bool edit_attrs(char text[11], bool sel);

// Renames the current entry in place on its row of the list.
void rename_entry();
// Tab: the entry-edit menu for the current entry or the selection.
void edit_entry_menu();

// The text of a time answer, read back: false unless it is a valid date in
// the layout of time_text (the weekday is not checked; the day of the month
// may have a zero in front instead of a space).
bool entry_time_answer(const char *text, long long &t);
// A text for "Mode:" read back: octal digits only, at most 07777.
bool mode_answer(const char *text, unsigned &mode);
