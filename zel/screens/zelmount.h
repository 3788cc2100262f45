// The mount points menu: the user's table _zel.mtb and the system's mounted
// file systems.
#pragma once

class String;
class StringArray;

// J (flag 0) and Alt+J (flag 1): the menu of mount points; Enter changes
// to the chosen one, Ctrl+U unmounts it. With the flag, or without a table
// file, the system's mounted file systems are listed (in front).
void mount_points_menu(int flag);

// The mount point of one table line: its second word, or the first when
// there is only one. False for a line without words.
bool table_mount_point(const char *line, String &point);
// The mount point of one line of the system's mount list (/proc/self/mounts
// layout, octal escapes undone); false for the file systems of the kernel's
// own (proc, sysfs, cgroup, ...) and those below /proc, /sys, /dev and /run.
bool system_mount_point(const char *line, String &point);
// The mount points of the system's list, real directories only.
void system_mount_points(StringArray &out);
// The file the system's list is read from; tests point it elsewhere.
extern const char *system_mounts_file;
// A menu row: "%c | %8.1fM | %8.1fM | %-20s " for the row number n.
String mount_row(int n, const char *point);
