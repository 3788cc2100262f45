// The file clipboard's keys and menu: Ctrl+C and Ctrl+X put the taken
// entries in, Ctrl+V pastes them into the work path, P opens the menu.
#pragma once

// P (what 0) opens the "File Clipboard" menu; Ctrl+C, Ctrl+X and Ctrl+V
// ('c', 'x', 'v') copy to, cut to and paste from the clipboard; any other
// row letter of the menu ('p', 'e') runs that row. Inside an archive each
// only says that the clipboard is not there.
void clipboard_command(int what);
