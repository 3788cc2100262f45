/*
 * Puts the program's global state back to a known start, so that one test's options, lists, paths
 * and hooks do not reach the next. Hooks and a few settings get the values they held before the
 * first test, captured once; the rest get fixed defaults or are emptied. The fixtures call the
 * reset first in SetUp and again in TearDown; whatever a test sets itself must come after the
 * reset, or it is lost.
 */
#include "program_state.h"

#include "clusters.h"
#include "dkstring.h"
#include "menus.h"
#include "platform.h"
#include "scroll.h"
#include "zelarc.h"
#include "zelarcui.h"
#include "zelcopy.h"
#include "zelfiles.h"
#include "zelfind.h"
#include "zelhist.h"
#include "zelhook.h"
#include "zellastdir.h"
#include "zellist.h"
#include "zelmount.h"
#include "zelopt.h"
#include "zelpick.h"
#include "zelreport.h"
#include "zelstate.h"
#include "zeltree.h"
#include "zelundo.h"
#include "zelview.h"
#include "zelwatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the units give the hooks and settings below before main runs.
struct StartValues {
    OpHook *hook = nullptr;
    ListListener listener = nullptr;
    int (*rows)() = nullptr;
    CopyTargetPrompt target_prompt = nullptr;
    void (*viewer)(const char *) = nullptr;
    double (*clock)() = nullptr;
    double poll_interval = 0;
    const char *const *candidates = nullptr;
    const char *mounts_file = nullptr;
    // Held as strings of their own, so a test that assigns a new viewer or editor command cannot
    // change the remembered text.
    std::string viewer_cmd, editor_cmd, archive_script;
};

// Taken on first use, which the environment below brings about before the
// first test; a repeated run keeps the first values.
const StartValues &start_values()
{
    // The initializers are matched to the fields by position, so a new field needs its value at
    // the same place here; the last three are all strings, and swapping them would still compile.
    static const StartValues values{
        op_hook,         list_changed,       list_rows,          copy_target_prompt,
        archive_viewer,  copy_clock,         copy_poll_interval, conf_candidates,
        system_mounts_file, viewer_cmd.c_text(), editor_cmd.c_text(), archive_script};
    return values;
}

struct TakeStartValues : testing::Environment {
    void SetUp() override { start_values(); }
};

// The variable exists for its initializer, which registers the environment before main runs;
// googletest then owns the object and deletes it.
[[maybe_unused]] testing::Environment *const take_start_values =
    testing::AddGlobalTestEnvironment(new TakeStartValues);

void reset_configuration()
{
    set_option_defaults();
    viewer_cmd.assign(start_values().viewer_cmd.c_str());
    editor_cmd.assign(start_values().editor_cmd.c_str());
    for (String &c : ext_colors)
        c.assign("");
    for (String &b : path_bookmarks)
        b.assign("");
    for (StringArray *a : {&archive_masks, &user_externals, &view_filters, &panelizers})
        a->destroy_all();
    trim_tree.split("");
    trim_locate.split("");
    mode_column = MODE_COLUMN_ATTRIBUTES;
    config_notice.assign("");
}

void reset_list()
{
    // A directory of one test goes with it: its watch must not take a
    // later test elsewhere.
    watch_stop();
    clear_files_list();
    file_list_index = ScrollRange{};
    work_mode = WM_NORMAL;
    archive_name.assign("");
    archive_path.assign("");
    archive_unreadable = false;
    archive_script_missing = false;
    external_panelizer.assign("");
    panelize_list.destroy_all();
    panelize_find_results = false;
    // The mask is kept both as text and as a split list, so both are set together to stay in step.
    files_mask.assign("*");
    files_mask_list.split("*");
}

void reset_paths()
{
    // The work path is blanked too, which is why the fixtures assign it after the reset.
    for (String *s : {&work_path, &startup_path, &home_path, &tmp_path, &state_dir, &startup_notice,
                      &opt_file, &conf_file, &tree_file, &history_file, &find_results_file,
                      &shell_prog, &user_name, &group_name, &host_name})
        s->assign("");
    state_kept = true;
    last_dir = LastDir{};
    conf_candidates = start_values().candidates;
    system_mounts_file = start_values().mounts_file;
}

void reset_lists_kept()
{
    line_history.destroy_all();
    find_results.destroy_all();
    find_start_path.assign("");
    find_pattern.assign("");
    find_pattern_nocase = false;
    find_masks.split("");
    dir_tree.destroy_all();
    tree_modified = 0;
    undo_log = UndoLog{};
}

void reset_hooks()
{
    // Undoes what a fixture hooked in: CopyFixture, for one, sets copy_poll_interval to 0 and
    // installs test_prompt, and its TearDown brings the start values back through here.
    const StartValues &start = start_values();
    op_hook = start.hook;
    list_changed = start.listener;
    list_rows = start.rows;
    copy_target_prompt = start.target_prompt;
    archive_viewer = start.viewer;
    copy_clock = start.clock;
    copy_poll_interval = start.poll_interval;
    archive_script = start.archive_script;
    redraw_request = info_redraw = 0;
    menu_look = MenuLook{};
    plat_fake_no_xattr(false);
}

} // namespace

void reset_program_state()
{
    reset_configuration();
    reset_list();
    reset_paths();
    reset_lists_kept();
    reset_hooks();
    picker_reset();
}
