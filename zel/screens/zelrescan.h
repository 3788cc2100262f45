// What the file list is read from: the files mask (F, Ctrl+F) and the
// rescan menu (Alt+R) with its panelizers.
#pragma once

// F (nullptr: prompt at the mask) and Ctrl+F ("*").
void set_files_mask(const char *mask);
void rescan_menu();              // Alt+R
