#include "zeloptmenu.h"

#include "console.h"
#include "dkstring.h"
#include "menus.h"
#include "pekedit.h"
#include "platform.h"
#include "zelcolors.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelstate.h"
#include "zeluti.h"
#include "zelview.h"

#include <cstdio>
#include <string>

static const char *yes_no[] = {" - ", "YES", nullptr};
static const char *calc_totals[] = {" - ", "YES", "PRELIM", nullptr};

OptionItem toggles_table[] = {
    {0, "--screen--", nullptr, nullptr},
    {'1', "Show Mode  field", &opt.show_mode, yes_no},
    {'2', "Show Owner field", &opt.show_owner, yes_no},
    {'3', "Show Group field", &opt.show_group, yes_no},
    {'4', "Show Time  field", &opt.show_time, yes_no},
    {'5', "Show Size  field", &opt.show_size, yes_no},
    {'6', "Show Type  field", &opt.show_type, yes_no},
    {'7', "     Time Type ", &opt.time_type, time_type_names},
    {'8', "Long name view ", &opt.long_name_view, yes_no},
    {' ', "TagMark type   ", &opt.tag_mark_type, tag_mark_names},
    {' ', "Use colors     ", &opt.use_colors, yes_no},
    {' ', "Use /etc/DIR_COLORS", &opt.use_dir_colors, yes_no},
    {'.', "Show hidden files", &opt.show_hidden, yes_no},
    {0, "--navigation--", nullptr, nullptr},
    {'i', "Use internal viewer", &opt.internal_viewer, yes_no},
    {'I', "Use internal editor", &opt.internal_editor, yes_no},
    {'y', "Dynamic scroll ", &opt.dynamic_scroll, yes_no},
    {' ', "Use menu borders", &opt.menu_borders, yes_no},
    {0, "--trees/dirs-- ", nullptr, nullptr},
    {' ', "Auto DirTree   ", &opt.auto_tree, yes_no},
    {' ', "Compact DirTree", &opt.compact_tree, yes_no},
    {' ', "DirTree Sizes  ", &opt.tree_sizes, yes_no},
    {' ', "CDTree (cdpath) ", &opt.cd_tree, yes_no},
    {0, "--troubleshooting--", nullptr, nullptr},
    {' ', "Clear screen on shell", &opt.shell_cls, yes_no},
    {0, "--compatibility--", nullptr, nullptr},
    {' ', "Lynx style navigation", &opt.lynx_navigation, yes_no},
    {' ', "Mask auto expand", &opt.mask_auto_expand, yes_no},
    {0, "--other--", nullptr, nullptr},
    {'b', "Allow beep!", &opt.allow_beep, yes_no},
    {'s', "Free space check on copy", &opt.copy_free_space_check, yes_no},
    {' ', "Auto mount on change dir", &opt.auto_mount, yes_no},
    {' ', "Preserve selection (after rescan)", &opt.keep_selection, yes_no},
    {' ', "Preserve ownership/mode on copy?", &opt.copy_keep_mode, yes_no},
    {' ', "Show user's free space", &opt.show_user_free, yes_no},
    {' ', "Calc/Show bytes on copy", &opt.copy_calc_totals, calc_totals},
    {' ', "Calc/Show bytes freed on erase", &opt.bytes_freed, yes_no},
    {-1, "---", nullptr, nullptr},
};

void options_menu()
{
    app_options(30, 5, "Options/Toggles   (scroll down...)", toggles_table);
    settle_view_options();
    file_list_index.smooth = opt.dynamic_scroll;
    invalidate_views();
    // The list and both info lines are drawn again before the next key.
    redraw_request = 2;
}

// A value of the configuration file that was not taken: said on status line
// two now, and again under the banner when the key loop starts.
static void show_config_notice()
{
    if (config_notice.length() == 0)
        return;
    status_line2(config_notice.c_text(), STATUS_ATTR);
    if (startup_notice.length() == 0)
        startup_notice.assign(config_notice);
}

void load_config_or_warn()
{
    bool loaded = load_config();
    con_mouse(use_mouse);
    show_config_notice();
    if (loaded)
        return;
    const char *warning = "warning: bad zel.options file, loading defaults...";
    status_line1(warning, STATUS_ATTR);
    // A damaged file (not the first start, which has none) is shown again
    // after the banner of the key loop, where it stays until the first key.
    if (plat_exists(opt_file.c_text()))
        startup_notice.assign(warning);
}

namespace {

// The user's own configuration file, made from the one in use when that is
// a shared one: editing must never change the file of every user.
bool take_own_config()
{
    String own = state_dir;
    own.append(CONF_FILE_NAME);
    if (conf_file == own.c_text())
        return true;
    if (!state_kept) {
        status_line1(startup_notice.length() ? startup_notice.c_text() : own.c_text(), STATUS_ATTR);
        return false;
    }
    std::string data;
    if (FILE *f = std::fopen(conf_file.c_text(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            data.append(buf, n);
        std::fclose(f);
    }
    if (int err = plat_replace_file(own.c_text(), data.data(), data.size())) {
        status_line1(own.c_text(), STATUS_ATTR);
        status_error(err);
        return false;
    }
    conf_file = own;
    return true;
}

} // namespace

void run_editor_cmd(const char *path)
{
    run_command(command_with_path(editor_cmd.c_text(), path).c_text(), "");
}

void edit_config()
{
    if (!take_own_config())
        return;
    bool edited = true;
    if (opt.internal_editor)
        edited = pek_edit_file(conf_file.c_text());
    else
        run_editor_cmd(conf_file.c_text());

    // A file that could not be loaded keeps its message on the status lines;
    // what the configuration read again warns of comes after it.
    if (edited) {
        status_line1("", STATUS_ATTR);
        status_line2("", STATUS_ATTR);
    }
    save_options();
    load_config_or_warn();
    // The file may change the colours and the mode column of every row.
    invalidate_views();
    redraw_request = 2;
}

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
