// Batch tools over the selected files: letter-case renames, and classify,
// which moves each file into a directory named after a part of its name.
#pragma once

class String;

// "Rename Tools": the case rules on the selected files (directories skipped).
void rename_tools();
// "Classify files by": the selected files into group directories.
void classify_files();

// The group name of one file for the mode N (name), E (extension) or a
// digit 1-9 (first letters), into out.
void classify_group(const char *name, char mode, String &out);
