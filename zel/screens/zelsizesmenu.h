// The directory sizes command of the list screen.
#pragma once

// Key 0 opens the menu "Directory size of:"; 'Z' sizes the directory under
// the cursor, 'A' every directory of the list (the rows' hot keys).
void dir_sizes_menu(int key);
