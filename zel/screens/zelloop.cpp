// The key loop and its key tables: each key reaches the command of its
// feature, through a small adapter where the key, the options or the
// selection decide what runs.
#include "zelloop.h"

#include "console.h"
#include "dkstring.h"
#include "keytable.h"
#include "pekview.h"
#include "zelarcui.h"
#include "zelattr.h"
#include "zelbulkui.h"
#include "zelclipui.h"
#include "zelcolors.h"
#include "zelcopy.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zelfindui.h"
#include "zelhelp.h"
#include "zellive.h"
#include "zellist.h"
#include "zelmount.h"
#include "zelopen.h"
#include "zelopt.h"
#include "zeloptmenu.h"
#include "zelpick.h"
#include "zelrescan.h"
#include "zelselui.h"
#include "zelsizesmenu.h"
#include "zelstate.h"
#include "zeltools.h"
#include "zeltrashui.h"
#include "zeltreeview.h"
#include "zelundoui.h"
#include "zeluti.h"
#include "zelview.h"

#include <span>
#include <utility>
#include <vector>

#if defined(__clang__)
static const char build_target[] = "Linux/Clang";
#else
static const char build_target[] = "Linux/GCC";
#endif

// ---------------------------------------------------------------- commands of the table

namespace {

constexpr int STAY = KEY_STAY;

// exit_menu changes to the directory and hands it to ZEL_LASTDIR; without a
// directory it asks which one.
int leave_to(const char *path)
{
    return exit_menu(path) != 0 ? STAY : 0;
}

template <const String &Path> int leave(int)
{
    return leave_to(Path.c_text());
}

int ask_leave(int)
{
    return leave_to(nullptr);
}

constexpr char all_names[] = "*";

int key_home_dir(int)
{
    String home;
    home.assign(home_path);
    change_dir(home.c_text());
    return STAY;
}

int key_left(int)
{
    if (opt.lynx_navigation)
        go_parent();
    return STAY;
}

int key_right(int)
{
    if (opt.lynx_navigation)
        open_entry('+');
    else
        rename_entry();
    return STAY;
}

int key_browse(int)
{
    if (files_count > 0 && totals.sel_count == 0)
        browse_file(current_entry()->name(), 0);
    return STAY;
}

int key_browse_raw(int)
{
    if (files_count > 0)
        browse_file(current_entry()->name(), 1);
    return STAY;
}

int key_edit(int)
{
    if (files_count > 0)
        edit_file(current_entry()->name());
    return STAY;
}

int copy_mode_of(int key)
{
    switch (key) {
    case 'm': case KC_ALT_M: return CM_MOVE;
    case 'l': case KC_ALT_L: return CM_LINK;
    default: return CM_COPY;
    }
}

int key_copy(int key)
{
    copy_move_files(totals.sel_count == 0, copy_mode_of(key));
    return STAY;
}

int key_copy_one(int key)
{
    copy_move_files(true, copy_mode_of(key));
    return STAY;
}

int key_erase(int)
{
    erase_files(totals.sel_count == 0);
    return STAY;
}

int key_extract(int)
{
    archive_extract(!any_selected());
    return STAY;
}

// The mouse over the list: a click puts the cursor on an entry, a double
// click opens it as Enter does, a right click flips its selection, the
// wheel moves three rows, and a click on a column head sorts by it.
int key_mouse(int key)
{
    MouseEvent e = mouse_event(key);
    if (e.kind == MOUSE_WHEEL_UP || e.kind == MOUSE_WHEEL_DOWN) {
        void (*step)() = e.kind == MOUSE_WHEEL_UP ? cursor_up : cursor_down;
        for (int i = 0; i < MOUSE_WHEEL_ROWS; i++)
            step();
        return STAY;
    }
    if (e.y == COLUMN_HEAD_ROW) {
        if (e.kind == MOUSE_LEFT || e.kind == MOUSE_DOUBLE)
            sort_by_column(e.x);
        return STAY;
    }
    int n = entry_at_row(e.y);
    if (n < 0 || e.kind == MOUSE_MIDDLE)
        return STAY;
    cursor_to_entry(n);
    if (e.kind == MOUSE_DOUBLE)
        open_entry(KC_ENTER);
    else if (e.kind == MOUSE_RIGHT)
        toggle_entry(n);
    return STAY;
}

// Both work modes.
const KeyRow group_both[] = {
    {KC_CTRL_D, KC_CTRL_D, stay<tree_view>},
    {KC_CTRL_F, KC_CTRL_F, stay<set_files_mask, all_names>},
    {KC_BACKSPACE, KC_BACKSPACE, stay<go_parent>},
    {'-', '-', stay<go_parent>},
    {KC_CTRL_L, KC_CTRL_L, stay<refresh_screen>},
    {KC_RESIZE, KC_RESIZE, stay<refresh_screen>},
    {KC_ENTER, KC_ENTER, stay_key<open_entry>},
    {'+', '+', stay_key<open_entry>},
    {'=', '=', stay_key<open_entry>},
    {KC_CTRL_R, KC_CTRL_R, stay<rescan_keep_selection, 1>},
    {KC_CTRL_T, KC_CTRL_T, stay<time_screen_draws>},
    {KC_CTRL_Z, KC_CTRL_Z, stay<dir_sizes_menu, 'Z'>},
    {KC_ESC, KC_ESC, ask_leave},
    {' ', ' ', stay<toggle_select>},
    {'!', '!', stay<shell_key>},
    {'?', '?', stay<shell_key>},
    {'*', '*', stay<cursor_random>},
    {'0', '8', stay_key<toggle_column>},
    {'>', '>', stay<toggle_column, '0'>},
    {KC_ALT_EQUALS, KC_ALT_EQUALS, stay<toggle_column, '0'>},
    {'a', 'a', stay<arrange_menu>},
    {'d', 'd', stay<change_dir, nullptr>},
    {'f', 'f', stay<set_files_mask, nullptr>},
    {'g', 'g', stay<global_select>},
    {'h', 'h', stay<help_screen>},
    {'o', 'o', stay<options_menu>},
    {'q', 'q', leave<work_path>},
    {'r', 'r', stay<rescan_keep_selection, 0>},
    {'s', 's', stay<incremental_search>},
    {'u', 'u', stay<user_menu>},
    {'v', 'v', stay<edit_config>},
    {'x', 'x', leave<startup_path>},
    {KC_ALT_X, KC_ALT_X, leave<startup_path>},
    {'z', 'z', stay<dir_sizes_menu, 0>},
    {KC_ALT_R, KC_ALT_R, stay<rescan_menu>},
    {KC_ALT_D, KC_ALT_D, stay<chdir_history_menu>},
    {KC_ALT_Z, KC_ALT_Z, stay<dir_sizes_menu, 'A'>},
    {KC_HOME, KC_HOME, stay<cursor_home>},
    {KC_UP, KC_UP, stay<cursor_up>},
    {KC_PGUP, KC_PGUP, stay<page_up>},
    {KC_END, KC_END, stay<cursor_end>},
    {KC_DOWN, KC_DOWN, stay<cursor_down>},
    {KC_PGDN, KC_PGDN, stay<page_down>},
    {KC_LEFT, KC_LEFT, key_left},
    {KC_RIGHT, KC_RIGHT, key_right},
    {KC_MOUSE, KC_MOUSE_LAST, key_mouse},
};

// Only inside an archive. The clipboard keys only say that it is not
// there: a member has no path to put in or to paste into.
const KeyRow group_archive[] = {
    {'c', 'c', key_extract},
    {KC_ALT_C, KC_ALT_C, stay<archive_extract, true>},
    {KC_CTRL_C, KC_CTRL_C, stay<clipboard_command, 'c'>},
    {KC_CTRL_X, KC_CTRL_X, stay<clipboard_command, 'x'>},
    {KC_CTRL_V, KC_CTRL_V, stay<clipboard_command, 'v'>},
};

// Only in a directory.
const KeyRow group_directory[] = {
    {KC_CTRL_C, KC_CTRL_C, stay<clipboard_command, 'c'>},
    {KC_CTRL_X, KC_CTRL_X, stay<clipboard_command, 'x'>},
    {KC_CTRL_V, KC_CTRL_V, stay<clipboard_command, 'v'>},
    {KC_TAB, KC_TAB, stay<edit_entry_menu>},
    {'/', '/', stay<command_line>},
    {'b', 'b', key_browse},
    {KC_ALT_B, KC_ALT_B, key_browse_raw},
    {'c', 'c', key_copy},
    {'m', 'm', key_copy},
    {'l', 'l', key_copy},
    {KC_ALT_C, KC_ALT_C, key_copy_one},
    {KC_ALT_M, KC_ALT_M, key_copy_one},
    {KC_ALT_L, KC_ALT_L, key_copy_one},
    {'e', 'e', key_erase},
    {KC_ALT_E, KC_ALT_E, stay<erase_files, true>},
    {KC_DEL, KC_DEL, stay<trash_files>},
    {KC_ALT_T, KC_ALT_T, stay<trash_view>},
    {KC_ALT_U, KC_ALT_U, stay<undo_last>},
    {'i', 'i', key_edit},
    {'k', 'k', stay<not_implemented>},
    {'j', 'j', stay<mount_points_menu, 0>},
    {KC_ALT_J, KC_ALT_J, stay<mount_points_menu, 1>},
    {'n', 'n', stay<file_find, false>},
    {KC_ALT_N, KC_ALT_N, stay<file_find, true>},
    {'p', 'p', stay<clipboard_command, 0>},
    {'t', 't', stay<tools_menu>},
    {'w', 'w', stay<bulk_rename>},
    {'~', '~', key_home_dir},
    {KC_ALT_1, KC_ALT_0, stay_key<bookmark_key>},
};

// Both work modes, last: the keys user externals may be bound to.
const KeyRow group_externals[] = {
    {KC_F1, KC_F10, stay_key<run_user_external>},
    {KC_SHIFT_F1, KC_SHIFT_F10, stay_key<run_user_external>},
    {KC_CTRL_F1, KC_CTRL_F10, stay_key<run_user_external>},
    {KC_ALT_F1, KC_ALT_F10, stay_key<run_user_external>},
    {KC_INS, KC_INS, stay_key<run_user_external>},
};

enum GroupMode { IN_BOTH, IN_ARCHIVE, IN_DIRECTORY };

struct KeyGroup {
    std::span<const KeyRow> rows;
    GroupMode mode;
};

// The groups in the order a key is looked up. The key map's listing reads
// the same table, so a key that works is a key that is listed.
const KeyGroup key_groups[] = {
    {group_both, IN_BOTH},
    {group_archive, IN_ARCHIVE},
    {group_directory, IN_DIRECTORY},
    {group_externals, IN_BOTH},
};

bool group_live(const KeyGroup &g)
{
    return g.mode == IN_BOTH || (g.mode == IN_ARCHIVE) == (work_mode == WM_ARCHIVE);
}

const KeyRow *lookup(int key)
{
    for (const KeyGroup &g : key_groups) {
        if (!group_live(g))
            continue;
        for (const KeyRow &r : g.rows)
            if (key >= r.first && key <= r.last)
                return &r;
    }
    return nullptr;
}

} // namespace

std::vector<std::pair<int, int>> key_map_ranges()
{
    std::vector<std::pair<int, int>> ranges;
    for (const KeyGroup &g : key_groups)
        for (const KeyRow &r : g.rows)
            ranges.emplace_back(r.first, r.last);
    return ranges;
}

// ---------------------------------------------------------------- the loop

int handle_key(int key)
{
    key = ascii_lower(key);
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    const KeyRow *row = lookup(key);
    return row ? row->command(key) : STAY;
}

int main_loop()
{
    String build;
    build.format("Build date: %s, target: %s", __DATE__, build_target);
    status_line1_centered(BANNER, STATUS_ATTR);
    if (startup_notice.length())
        status_line2(startup_notice.c_text(), STATUS_ATTR);
    else
        status_line2_centered(build.c_text(), STATUS_ATTR);
    startup_notice.assign("");
    for (;;) {
        redraw_pending();
        // Enter in picker mode ends the loop once it has taken entries.
        if (handle_key(live_read_key()) == 0 || picker_taken())
            return 0;
    }
}
