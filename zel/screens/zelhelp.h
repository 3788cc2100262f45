// The help list of the keys of the file list (H).
#pragma once

// The list in a menu that scrolls, under the banner on status line one.
void help_screen();
