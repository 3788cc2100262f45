// The trash keys of the file list: Delete moves the taken entries into the
// trash, Alt+T opens the trash view, where R restores an entry, E erases it
// for good and X empties the whole trash.
#pragma once

// Delete: the selected entries, or the current one when none is selected,
// go to the trash without a question (it can be undone). Where no trash
// can be had, the user is asked whether to erase instead, once for each
// file system of the run.
void trash_files();

// Alt+T: what the home trash and the trashes of the mounted file systems
// hold, newest first.
void trash_view();
