// The archive commands: entering an archive, viewing a member, running a
// user external on a member, extracting members to a directory.
#pragma once

// Enters the archive of the work path named name and lists its top level.
// An archive the script cannot read is entered with an empty list.
void archive_open(const char *name);

// Extracts the current member into a temporary directory and shows it with
// the file viewer; the directory is removed afterwards. A member that is a
// link (or has one on its way) is not opened: the status line names it.
void archive_view_file();
// The same, running a user-external command on the member instead: "%f" and
// "%F" name the member's path inside the archive. Nothing runs on a link.
void archive_run_external(const char *command);
// Extracts the selected members, or the current one (also with `one` or
// when nothing is selected), to a directory the user names.
void archive_extract(bool one);

// What archive_view_file shows the extracted member with: its path relative
// to the temporary directory, which is the process directory meanwhile.
// Tests replace it.
extern void (*archive_viewer)(const char *path);
