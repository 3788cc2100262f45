// Reading the file list from its source, and sorting it.
#pragma once

class StringArray;
struct EntryStatus;

extern StringArray panelize_list;   // paths listed by the next read, then emptied
extern StringArray panelizers;      // "title,command" records of the configuration

void rescan_files(int recursive);
void rescan_keep_selection(int recursive);
// 1 when the list is full (nothing added), else 0.
int add_entry(const char *name, const EntryStatus *st, int link);
void read_directory(int recursive);
void read_external_panelizer();
void read_panelize_list();

// -1 when the entry at index belongs before pivot, 1 after, 0 equal.
int compare_entries(int index, const class FileEntry *pivot);
int compare_name_numeric(const char *a, const char *b);
void sort_files();
