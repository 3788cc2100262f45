/*
 * Gives the program-wide paths, names and listing state their single storage; beyond defaults
 * nothing is computed here, so constructors of globals in other units should not rely on these
 * objects being ready.
 */
#include "zelstate.h"

#include "dkstring.h"

String work_path;
String startup_path;
String home_path;
String tmp_path;
String state_dir;
bool state_kept = true;
String startup_notice;
String opt_file;
String conf_file;
String tree_file;
String history_file;
String find_results_file;
String clipboard_file;
String shell_prog;
String user_name;
String group_name;
String host_name;
String archive_name;
String archive_path;
String archive_list_file;
String external_panelizer;
String files_mask;
TextSplitter files_mask_list;

#ifdef ZEL_SYSCONFDIR
// The shared configuration of the installed layout.
static const char installed_conf[] = ZEL_SYSCONFDIR "/zel.cfg";
#endif

// Order is priority, lowest first: a readable /usr/local/zel.cfg beats /etc/zel.cfg, and the
// installed file, when built in, yields to both.
static const char *const default_conf_candidates[] = {
#ifdef ZEL_SYSCONFDIR
    installed_conf,
#endif
    "/etc/zel.cfg",
    "/usr/local/etc/zel.cfg",
    "/usr/local/zel.cfg",
    nullptr,
};
// Only this pointer can be reseated; a replacement table needs its own closing nullptr.
const char *const *conf_candidates = default_conf_candidates;
