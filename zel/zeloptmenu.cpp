// The options menu and the editing of the configuration file: the parts of
// the options that talk to the user.
#include "zelopt.h"

#include "dkstring.h"
#include "menus.h"
#include "pekedit.h"
#include "platform.h"
#include "scroll.h"
#include "zel.h"
#include "zeluti.h"
#include "zelview.h"

#include <cstdio>
#include <string>

void options_menu()
{
    app_options(30, 5, "Options/Toggles   (scroll down...)", toggles_table);
    settle_view_options();
    file_list_index.smooth = opt.dynamic_scroll;
    invalidate_views();
    // The list and both info lines are drawn again before the next key.
    redraw_request = 2;
}

void load_config_or_warn()
{
    if (load_config())
        return;
    const char *warning = "warning: bad zel.options file, loading defaults...";
    status_line1(warning, 15);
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
    own.append("zel.cfg");
    if (conf_file == own.c_text())
        return true;
    if (!state_kept) {
        status_line1(startup_notice.length() ? startup_notice.c_text() : own.c_text(), 15);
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
    if (plat_replace_file(own.c_text(), data.data(), data.size()) != 0) {
        status_line1(own.c_text(), 15);
        status_error();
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

    save_options();
    load_config_or_warn();
    redraw_request = 2;
    // A file that could not be loaded keeps its message on the status lines.
    if (edited) {
        status_line1("", 15);
        status_line2("", 15);
    }
}
