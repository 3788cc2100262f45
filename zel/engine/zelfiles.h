// Reading the file list from its source, and sorting it.
#pragma once

class OpHook;
class StringArray;
struct FileStatus;

// Paths listed by the next read, then emptied (file find fills it). The
// panelizer records of the rescan menu are `panelizers` of zelopt.
extern StringArray panelize_list;
// Set when panelize_list holds the hits of file find: the next read lists
// every one of them as it is, whatever the file mask and the hidden-file
// option say; then it is cleared.
extern bool panelize_find_results;

void rescan_files(int recursive);
void rescan_keep_selection(int recursive);
// The directory read again after others changed it: reported through hook
// alone (the status lines say nothing), the selection kept by name, the
// cursor on its entry (on the nearest neighbour left when the entry went)
// and the window onto the list where it was while it still shows the
// cursor. When hook.cancel() stops the read, the list is as it was (false).
bool rescan_live(OpHook &hook);
// 0: the entry is listed or left out by the masks and the hidden rule (the
// list has no fixed limit; 1 is kept for a source that must stop).
int add_entry(const char *name, const FileStatus *st, int link);
void read_directory(int recursive);
void read_external_panelizer();
void read_panelize_list();
void read_find_results();

int compare_name_numeric(const char *a, const char *b);
void sort_files();
