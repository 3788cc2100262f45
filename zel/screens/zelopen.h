// Enter on the entry under the cursor: into a directory, an archive or a
// member directory, a user external bound to Enter, or the viewer.
#pragma once

// Enter, "+", "=" (and Right with Lynx-style navigation); key tells Enter,
// which alone runs a user external bound to Enter for a file.
void open_entry(int key);
