// The key loop and its key table, the commands that open entries and go to
// the parent, the help list, the column toggles and the small keys; the mask
// prompt and the rescan, arrange and reorder menus.
#include "zelloop.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "fnmatch.h"
#include "keytable.h"
#include "modal.h"
#include "pekedit.h"
#include "pekview.h"
#include "zelarc.h"
#include "zelarcui.h"
#include "zelattr.h"
#include "zelcolors.h"
#include "zelcopy.h"
#include "zeldir.h"
#include "zelsel.h"
#include "zelfiles.h"
#include "zelfindui.h"
#include "zelhist.h"
#include "zellist.h"
#include "zelmount.h"
#include "zelopt.h"
#include "zeloptmenu.h"
#include "zelprompt.h"
#include "zelselui.h"
#include "zelsizesmenu.h"
#include "zelstate.h"
#include "zeltools.h"
#include "zeltree.h"
#include "zeltreeview.h"
#include "zeluti.h"
#include "zelview.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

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

void refresh_screen()
{
    con_clear(-1);
    fit_list_to_screen();
    invalidate_views();
    redraw_request = 2;
}

constexpr char all_names[] = "*";

int key_timing(int)
{
    status_line1("Timing screen draws (x1000)...", STATUS_ATTR);
    std::clock_t start = std::clock();
    for (int i = 0; i < 1000; i++)
        draw_screen();
    double elapsed = double(std::clock() - start) / CLOCKS_PER_SEC;
    String msg;
    msg.format("Draw speed: %f dps.", elapsed > 0 ? 100 / elapsed : 0.0);
    status_line1(msg.c_text(), STATUS_ATTR);
    return STAY;
}

int key_random(int)
{
    if (files_count < 1)
        return STAY;
    file_list_index.go(std::rand() % files_count);
    clamp_cursor();
    request_redraw();
    return STAY;
}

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
    {KC_CTRL_T, KC_CTRL_T, key_timing},
    {KC_CTRL_Z, KC_CTRL_Z, stay<dir_sizes_menu, 'Z'>},
    {KC_ESC, KC_ESC, ask_leave},
    {' ', ' ', stay<toggle_select>},
    {'!', '!', stay<shell_key>},
    {'?', '?', stay<shell_key>},
    {'*', '*', key_random},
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
};

// Only inside an archive.
const KeyRow group_archive[] = {
    {'c', 'c', key_extract},
    {KC_ALT_C, KC_ALT_C, stay<archive_extract, true>},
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
    {'i', 'i', key_edit},
    {'k', 'k', stay<not_implemented>},
    {'j', 'j', stay<mount_points_menu, 0>},
    {KC_ALT_J, KC_ALT_J, stay<mount_points_menu, 1>},
    {'n', 'n', stay<file_find, false>},
    {KC_ALT_N, KC_ALT_N, stay<file_find, true>},
    {'p', 'p', stay<clipboard_command, 0>},
    {'t', 't', stay<tools_menu>},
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

const KeyRow *lookup(int key)
{
    if (const KeyRow *r = find_key_row(group_both, key))
        return r;
    if (work_mode == WM_ARCHIVE) {
        if (const KeyRow *r = find_key_row(group_archive, key))
            return r;
    } else if (const KeyRow *r = find_key_row(group_directory, key)) {
        return r;
    }
    return find_key_row(group_externals, key);
}

} // namespace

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
        if (handle_key(con_read_key()) == 0)
            return 0;
    }
}

// ---------------------------------------------------------------- entries and the parent

static bool is_archive_name(const char *name_ext)
{
    for (int i = 0; i < archive_masks.count(); i++)
        if (match_name(archive_masks.get(i), name_ext, MN_CASEFOLD) == 0)
            return true;
    return false;
}

void open_entry(int key)
{
    if (files_count < 1)
        return;
    FileEntry *fi = current_entry();
    // Enter on a file runs the user external bound to Enter for it, if any.
    bool enter_bound = key == KC_ENTER && !fi->_is_dir &&
                       find_user_external(KC_ENTER, fi->ext(), fi->_type_str) >= 0;
    if (work_mode == WM_ARCHIVE) {
        if (enter_bound) {
            run_user_external(KC_ENTER);
            return;
        }
        if (!fi->_is_dir) {
            archive_view_file();
            return;
        }
        archive_path.append(fi->name());
        archive_path.ensure_end('/');
        rescan_files(0);
        return;
    }
    if (fi->_is_dir) {
        String name;
        name.assign(fi->name());
        change_dir(name.c_text());
        return;
    }
    if (is_archive_name(fi->name_ext())) {
        archive_open(fi->name());
        return;
    }
    if (enter_bound)
        run_user_external(KC_ENTER);
    else
        browse_file(fi->name(), 0);
}

// The cursor onto the entry whose base + name + "/" is old.
static void cursor_to_left(const char *base, const String &old)
{
    for (int i = 0; i < files_count; i++) {
        String full;
        full.assign(base);
        full.append(files_list[i]->name());
        full.append("/");
        if (full == old) {
            file_list_index.go(i);
            clamp_cursor();
            break;
        }
    }
    request_redraw();
}

void go_parent()
{
    String old;
    old.assign(work_path);
    if (work_mode == WM_NORMAL) {
        if (work_path == "/" || change_dir("..") != 0)
            return;
        cursor_to_left(work_path.c_text(), old);
        return;
    }
    if (archive_path.length()) {
        archive_path.drop_right(1);
        old.assign(archive_path);
        old.append("/");
        int cut = text_find_last_char(archive_path.c_text(), '/');
        archive_path.truncate(cut >= 0 ? cut + 1 : 0);
        rescan_files(0);
        cursor_to_left(archive_path.c_text(), old);
        return;
    }
    old.append(archive_name);
    old.append("/");
    archive_leave();
    change_dir(".");
    cursor_to_left(work_path.c_text(), old);
}

// browse_file lives with the viewer (pekview.cpp).
void edit_file(const char *name)
{
    if (files_count == 0 || current_entry()->_is_dir)
        return;
    con_clear();
    bool edited = true;
    if (opt.internal_editor)
        edited = pek_edit_file(name);
    else
        run_editor_cmd(name);
    redraw_request = 2;
    // A file that could not be loaded keeps its message on the status lines.
    if (edited) {
        status_line1("", STATUS_ATTR);
        status_line2("", STATUS_ATTR);
    }
}

// ---------------------------------------------------------------- help and columns

static const char *const help_lines[] = {
    "*keypad -- Navigation keys",
    "ENTER   -- Enter into directory/View file ( `+' and `=' too )",
    "BACKSPC -- Chdir to prent directory ( `-' and ^H too )",
    "TAB     -- Edit entry: filename, atrrib's/mode, owner, group",
    "R.Arrow -- Rename current file ",
    "SPACE   -- Select/deselect current list item",
    "ESC+ESC -- exit menu",
    "1       -- Toggle `mode'  field on/off ",
    "2       -- Toggle `owner' field on/off ",
    "3       -- Toggle `group' field on/off ",
    "4       -- Toggle `time'  field on/off ",
    "5       -- Toggle `size'  field on/off ",
    "6       -- Toggle `type'  field on/off ",
    "7       -- Toggle `time type' field change/modify/access time ",
    "8       -- Turn on all fields",
    "0       -- Toggle long name view ( show only type and file name )",
    "~       -- Change current dir to HOME directory",
    "A       -- Arrange/Sort file list",
    "B       -- Browse/View selected/current file",
    "Alt+B   -- Browse/View current file w/o filters",
    "C       -- Copy selected/current file(s)",
    "D       -- Change directory",
    "Ctrl+D  -- Directory tree ",
    "Alt+D   -- Chdir history ",
    "E       -- Erase/remove selected/current file(s)!",
    "F       -- Change file masks (space-delimited)       ",
    "Ctrl+F  -- reset file mask to `*'",
    "G       -- Global select/deselect",
    "H       -- This help text",
    "Q       -- exit here ( to the current directory)",
    "R       -- reload directory/refresh file list",
    "Ctrl+R  -- recursive reload... ",
    "Alt+R   -- reload/tree menu",
    "J       -- jump to mountpoint",
    "L       -- symlink selected/currnet file(s) into new directory",
    "Ctrl+L  -- refresh/redraw entire screen",
    "M       -- move selected/current file(s)",
    "N       -- file find",
    "Alt+N   -- file find menu",
    "O       -- options/toggles menu",
    "P       -- file clipboard menu",
    "Ctrl+C  -- copy files to clipboard",
    "Ctrl+X  -- cut  files to clipboard",
    "Ctrl+V  -- paste (copy) files from clipboard to current directory",
    "T       -- tools menu",
    "U       -- UserMenu (user external commands bound to menu instead of key)  ",
    "X       -- exit to old/startup directory ",
    "Alt+X   -- exit to old/startup directory ",
    "Z       -- calculate directories sizes menu",
    "Ctrl+Z  -- show size of the current (under the cursor >>) directory",
    "Alt+Z   -- show all directories sizes ( or Alt+Z )",
    "V       -- Edit zel.cfg file",
    "!       -- Shell (also available with '?')",
    "/       -- Command line",
    "zel uses these (one of) these config files:",
    "        1. $HOME/$RC_PREFIX/zel/zel.cfg (with RC_PREFIX set)",
    "        2. $HOME/_zel/zel.cfg",
    "        3. " ZEL_SYSCONFDIR "/zel.cfg",
    "        4. /etc/zel.cfg",
    "        5. /usr/local/etc/zel.cfg",
    "        6. /usr/local/zel.cfg",
    "",
};

void help_screen()
{
    status_line1_centered(BANNER, STATUS_ATTR);
    StringArray lines(64, 16);
    for (const char *line : help_lines)
        lines.append(line);
    app_pick(1, 4, "ZEL Help ( PageUp/PageDown to scroll )", lines);
    lines.destroy_all();
    status_line1("", STATUS_ATTR);
    request_redraw();
}

void toggle_column(int key)
{
    switch (key) {
    case '1': opt.show_mode = !opt.show_mode; break;
    case '2': opt.show_owner = !opt.show_owner; break;
    case '3': opt.show_group = !opt.show_group; break;
    case '4': opt.show_time = !opt.show_time; break;
    case '5': opt.show_size = !opt.show_size; break;
    case '6': opt.show_type = !opt.show_type; break;
    case '0': opt.long_name_view = !opt.long_name_view; break;
    case '7': opt.time_type = (opt.time_type + 1) % 3; break;
    case '8':
        opt.show_mode = opt.show_owner = opt.show_group = 1;
        opt.show_time = opt.show_size = opt.show_type = 1;
        break;
    default: return;
    }
    settle_view_options();
    invalidate_views();
}

// ---------------------------------------------------------------- mask and menus

void set_files_mask(const char *mask)
{
    String text;
    if (mask) {
        text.assign(mask);
    } else {
        text.assign(files_mask);
        bool ok = prompt_line("", text, HID_FILES_MASK, 6, 1);
        request_redraw();
        if (!ok)
            return;
    }
    text.trim();
    if (text.length() == 0)
        text.assign("*");
    files_mask.assign(text);
    files_mask_list.split(files_mask.c_text());
    if (opt.mask_auto_expand) {
        String expanded;
        for (int i = 0; i < files_mask_list.count(); i++) {
            String one;
            one.assign(files_mask_list[i]);
            expand_mask(one);
            expanded.append(one);
            expanded.append(" ");
        }
        files_mask.assign(expanded);
        files_mask_list.split(files_mask.c_text());
    }
    rescan_files(0);
}

void rescan_menu()
{
    static const char *const rows[] = {
        "T Rescan DirTree",
        "F Rescan Files",
        "R Rescan Files Recursive",
        "X External Read Files",
        "L Refresh all views/screen (Ctrl+L)",
    };
    constexpr int fixed = sizeof rows / sizeof rows[0];
    StringArray items(16, 16);
    for (const char *r : rows)
        items.append(r);
    if (panelizers.count()) {
        items.append("--panelizers---");
        for (int i = 0; i < panelizers.count(); i++) {
            const char *rec = panelizers.get(i);
            const char *comma = std::strchr(rec, ',');
            String title;
            title.assign_n(rec, comma ? (int)(comma - rec) : (int)std::strlen(rec));
            if (title.length()) {
                title.set_char(0, char(ascii_upper((unsigned char)title.char_at(0))));
                title.insert_char(1, ' ');
            }
            items.append(title.c_text());
        }
    }
    int r = app_pick(25, 5, "Read/Rescan Files", items);
    if (r > fixed) {
        run_panelizer(panelizers.get(r - fixed - 1));
        return;
    }
    switch (r) {
    case 0: tree_rebuild(); break;
    case 1: rescan_files(0); break;
    case 2: rescan_files(1); break;
    case 4:
        con_clear(-1);
        invalidate_views();
        redraw_request = 2;
        break;
    default: break; // Escape, X and the separator
    }
}

void arrange_menu()
{
    static const char *const orders[] = {
        "N Name", "M Name### (RTFM)", "E Extension", "S Size", "T Time", "D Time",
        "A Attr/mode", "O Owner", "G Group", "U Unsorted", "---", "V Move Entry",
    };
    StringArray items(16, 16);
    for (const char *o : orders)
        items.append(o);
    int r = app_pick(50, 5, "Arrange", items);
    if (r < 0)
        return;
    char order = items.get(r)[0];
    if (order == 'V') {
        reorder_entry();
        return;
    }
    StringArray dirs(2, 2);
    dirs.append("A Ascending");
    dirs.append("D Descending");
    int d = app_pick(50, 5, "Order", dirs);
    if (d < 0)
        return;
    opt.sort_order = order;
    opt.sort_direction = dirs.get(d)[0];
    settle_view_options();
    status_line1("Sorting...", STATUS_ATTR);
    sort_files();
    status_line1("", STATUS_ATTR);
}

namespace {

// Up and Down carry the current entry through the list; the list screen
// beneath is all it shows.
struct Reorder : ModalScreen {
    void draw() override {}

    bool key(int k) override
    {
        if (k == KC_ENTER || k == KC_ESC)
            return true;
        int old = file_list_index.pos;
        if (k == KC_UP)
            cursor_up();
        else if (k == KC_DOWN)
            cursor_down();
        else
            return false;
        int now = file_list_index.pos;
        if (now != old) {
            FileEntry *moved = files_list[old];
            files_list[old] = files_list[now];
            files_list[now] = moved;
        }
        draw_screen();
        return false;
    }
};

} // namespace

void reorder_entry()
{
    if (files_count < 1)
        return;
    String msg;
    msg.format("MOVE/REORDER File entry: %s", current_entry()->name());
    status_line1(msg.c_text(), STATUS_ATTR);
    status_line2("Use Up/Down Arrows to reorder, ESC,ENTER when done.", STATUS_ATTR);
    Reorder reorder;
    run_modal(reorder);
    status_line1(" ", STATUS_ATTR);
    status_line2(" ", STATUS_ATTR);
}
