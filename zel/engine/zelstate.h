// The program's global paths, names and the state of the current listing
// (archive, panelizer, masks). Set up at start-up, read by every unit.
#pragma once

class String;
class TextSplitter;

// The banner line: the program name and the version the build was given.
constexpr char BANNER[] = "ZEL v" ZEL_VERSION;
// The prefix of the program's temporary files and directories.
constexpr char TEMP_PREFIX[] = "zel";
// The name of the configuration file in state_dir.
constexpr char CONF_FILE_NAME[] = "zel.cfg";
// The mode of a directory the program makes (the umask applies).
constexpr unsigned NEW_DIR_MODE = 0755;

// Every directory path ends in "/".
extern String work_path;
extern String startup_path;
extern String home_path;
extern String tmp_path;
extern String state_dir;
// False when state_dir is not a private directory of the user (for one, a
// shared /tmp/_zel/ that someone else made): then no state file is read or
// written there and the configuration there is not read.
extern bool state_kept;
// A warning of the start-up that the key loop shows again after its banner,
// so that it stays until the first key; empty when there is none.
extern String startup_notice;

extern String opt_file;          // state_dir + "zel.opt"
extern String conf_file;         // state_dir + "zel.cfg" or a system-wide file
extern String tree_file;         // state_dir + "zel.tre"
extern String history_file;      // state_dir + "zel.hst"
extern String find_results_file; // state_dir + "zel.ffr"
extern String clipboard_file;    // state_dir + "zel.clp"

extern String shell_prog;
extern String user_name;
extern String group_name;
extern String host_name;

extern String archive_name;      // archive being browsed, empty otherwise
extern String archive_path;      // directory inside the archive, empty or ending in "/"
extern String archive_list_file; // temporary listing file of the archive script
extern String external_panelizer;

extern String files_mask;
extern TextSplitter files_mask_list;

// System-wide configuration candidates, tested in order when the per-user
// zel.cfg is not readable; the last readable one wins. Null-terminated.
// Tests replace it.
extern const char *const *conf_candidates;
