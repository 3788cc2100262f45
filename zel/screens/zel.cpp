// Start-up, global paths and state, and teardown.
#include "zel.h"

#include "console.h"
#include "dkstring.h"
#include "dkuti.h"
#include "getopt.h"
#include "menus.h"
#include "modal.h"
#include "platform.h"
#include "textcells.h"
#include "zelarc.h"
#include "zelcolors.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zelhist.h"
#include "zellastdir.h"
#include "zellist.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zeloptmenu.h"
#include "zelpick.h"
#include "zelreport.h"
#include "zelsignal.h"
#include "zelstate.h"
#include "zeltree.h"
#include "zeltreeview.h"
#include "zelview.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

static void set_work_path_from_cwd()
{
    std::string cwd;
    if (plat_getcwd(cwd) == 0)
        work_path.assign(cwd.c_str());
    else
        work_path.assign("/");
    work_path.ensure_end('/');
}

// ---------------------------------------------------------------- paths

static const char *env_value(const char *name)
{
    const char *v = std::getenv(name);
    return v ? v : "";
}

static bool is_readable(const char *path)
{
    FILE *f = std::fopen(path, "r");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

static void choose_conf_file()
{
    if (state_kept && is_readable(conf_file.c_text()))
        return;
    // A state directory that is not private holds no configuration of
    // ours, also when no system-wide file is there instead.
    if (!state_kept)
        conf_file.assign("");
    for (const char *const *c = conf_candidates; c && *c; c++) {
        if (is_readable(*c))
            conf_file.assign(*c);
    }
}

static void choose_shell()
{
    shell_prog.assign(env_value("SHELL"));
    if (shell_prog.length() == 0)
        shell_prog.assign(env_value("COMSPEC"));
    if (std::getenv("ZEL_SHELL"))
        shell_prog.assign(env_value("ZEL_SHELL"));
    if (shell_prog.length() == 0)
        shell_prog.assign(PLAT_SHELL);
}

void init_paths()
{
    work_mode = WM_NORMAL;
    set_work_path_from_cwd();
    archive_name.assign("");
    archive_path.assign("");
    external_panelizer.assign("");

    clear_files_list();

    user_name.assign(plat_user_name(plat_uid()).c_str());
    group_name.assign(plat_group_name(plat_gid()).c_str());
    host_name.assign(plat_host_name().c_str());

    startup_path.assign(work_path.c_text());

    tmp_path.assign(env_value("TEMP"));
    if (std::getenv("TMP"))
        tmp_path.assign(env_value("TMP"));
    if (tmp_path.length() == 0)
        tmp_path.assign("/tmp/");
    else
        tmp_path.ensure_end('/');

    if (std::getenv("HOME")) {
        home_path.assign(env_value("HOME"));
    } else {
        home_path.assign(tmp_path.c_text());
        home_path.append(user_name.c_text());
        home_path.append("/");
        make_path(home_path.c_text(), NEW_DIR_MODE);
    }
    home_path.replace_all("\\", "/");

    state_dir.assign(rc_dir("zel"));
    state_kept = plat_private_dir(state_dir.c_text());
    startup_notice.assign("");
    if (!state_kept) {
        startup_notice.assign("warning: ");
        startup_notice.append(state_dir.c_text());
        startup_notice.append(" is not a private directory, no state is read or saved");
    }

    opt_file.assign(state_dir.c_text());
    opt_file.append("zel.opt");
    conf_file.assign(state_dir.c_text());
    conf_file.append(CONF_FILE_NAME);
    tree_file.assign(state_dir.c_text());
    tree_file.append("zel.tre");
    history_file.assign(state_dir.c_text());
    history_file.append("zel.hst");
    find_results_file.assign(state_dir.c_text());
    find_results_file.append("zel.ffr");
    clipboard_file.assign(state_dir.c_text());
    clipboard_file.append("zel.clp");

    choose_conf_file();
    choose_shell();
}

void init()
{
    ui_attach();
    init_paths();
    load_config_or_warn();

    file_list_index.smooth = opt.dynamic_scroll;
    file_list_index.wrap = 0;
    file_list_index.page_size = list_page_size();

    files_mask.assign("*");
    files_mask_list.split(files_mask.c_text());

    menu_look.normal = MENU_NORMAL_ATTR;
    menu_look.current = MENU_CURRENT_ATTR;
    menu_look.title = MENU_TITLE_ATTR;

    install_signal_handlers(done);
    std::srand((unsigned)std::time(nullptr));

    redraw_request = 2;
}

// ---------------------------------------------------------------- switches

#if defined(__linux__)
#define ZEL_TARGET_OS "Linux"
#else
#define ZEL_TARGET_OS "Unix"
#endif
#if defined(__clang__)
#define ZEL_TARGET_CC "Clang"
#elif defined(__GNUC__)
#define ZEL_TARGET_CC "GCC"
#else
#define ZEL_TARGET_CC "C++"
#endif

const char *help_text()
{
    static const char text[] =
        "ZEL v" ZEL_VERSION "\n"
        "Command line switches:\n"
        "  none    -- run in interactive mode (DEFAULT)\n"
        "  -h      -- this help screen\n"
        "  -i      -- go temporarily into interactive mode\n"
        "  -d path -- change current path to `path'\n"
        "  -r      -- rebuild DirTree (of the whole file system, from /)\n"
        "  -t      -- view DirTree\n"
        "  -v      -- version information\n"
        "  path    -- start in directory `path' (a file: in its directory, on it)\n"
        "  --help, --version -- print this text or the version and leave\n"
        "  --choose FILE  -- pick: Enter writes the paths taken to FILE (- stdout)\n"
        "  --choose0 FILE -- the same, each path ended by a NUL byte\n"
        "  --cwd-file file -- at exit write the directory left into to `file'\n"
        "tips:\n"
        "  1. command line switches are executed in order!\n"
        "  2. example: zel -d /usr/src/ -i\n"
        "  3. example: zel -d / -r -d /usr/src/ -i\n"
        "compile information:\n"
        "  target description: " ZEL_TARGET_OS "/" ZEL_TARGET_CC "\n"
        "  compile date: " __DATE__ "\n"
        "\n"
        "*** press a key ***";
    return text;
}

// The help text for standard output: without the key prompt of the screen.
static std::string help_for_stdout()
{
    std::string text = help_text();
    size_t prompt = text.rfind("\n*** press a key ***");
    if (prompt != std::string::npos)
        text.resize(prompt);
    return text;
}

// A word of the command line in a message: in quotes, or in the escaped
// form when it holds bytes a terminal would act on.
static std::string quoted_word(const std::string &word)
{
    std::string quoted = text_quoted_for_terminal(word.c_str());
    return quoted == word ? "'" + word + "'" : quoted;
}

// The text and a line end on standard output, for --help and --version: the
// status, 1 with a message when the text could not be written (a full disk,
// a closed descriptor), as the system's own tools do.
static int print_and_leave(const std::string &text)
{
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    int err = plat_flush(stdout);
    if (err == 0)
        return 0;
    std::fprintf(stderr, "zel: write error: %s\n", plat_error_text(err));
    return 1;
}

// What the command line settles before the screen opens: --help, --version,
// an unknown long option, or a plain argument that names nothing. The exit
// status, or -1 to go on.
static int settle_before_screen(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--")
            break;
        if (a == "--help")
            return print_and_leave(help_for_stdout());
        if (a == "--version")
            return print_and_leave(BANNER);
        if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "zel: unknown option %s\ntry zel --help\n", quoted_word(a).c_str());
            return 2;
        }
        if (a.size() > 1 && a[0] == '-') {
            // A "d" with nothing after it in its word takes the next word.
            size_t d = a.find('d', 1);
            if (d != std::string::npos && d + 1 == a.size())
                i++;
            continue;
        }
        FileStatus st;
        if (int err = entry_status(a.c_str(), st)) {
            std::fprintf(stderr, "zel: %s: %s\n", text_quoted_for_terminal(a.c_str()).c_str(),
                         plat_error_text(err));
            return 2;
        }
    }
    return -1;
}

// The start directory is read only when the list is shown (the help screen
// stands over it): a command line that enters another directory first, or
// only rebuilds or views the tree, never pays for its reading.
static void list_start_dir(bool &listed)
{
    if (!listed)
        rescan_files(0);
    listed = true;
}

// A plain argument: a directory is entered as "-d DIR -i" does; a file's
// directory is entered with the cursor on the file.
static void start_at(const char *path, bool &listed)
{
    String dir = path;
    String name;
    if (!is_dir(path)) {
        const char *slash = std::strrchr(path, '/');
        name.assign(slash ? slash + 1 : path);
        dir.assign_substr(path, 0, slash ? int(slash - path) + 1 : 0);
        if (dir.length() == 0)
            dir.assign(".");
    }
    if (change_dir(dir.c_text()) != 0)
        return;
    listed = true;
    if (name.length())
        go_to_entry(name.c_text());
    main_loop();
}

static void put_help()
{
    con_put_at(1, 1, help_text(), HELP_ATTR);
}

static void show_help()
{
    modal_read_key(put_help);
}

// "-v" is not among the option letters, so the scanner reports it like any
// unknown letter; the help text lists it, so it is no error of the user.
static bool is_bad_switch(int c)
{
    return (c == '?' || c == ':') && scan_letter != 'v';
}

int process_command_line(int argc, char **argv)
{
    int status = 0;
    bool listed = false;
    if (argc < 2) {
        list_start_dir(listed);
        main_loop();
        return status;
    }
    for (;;) {
        // Once the picker has taken entries nothing more runs.
        int c = picker_taken() ? -1 : scan_options(argc, argv, "hrd:ti");
        if (c == -1)
            return status;
        if (is_bad_switch(c))
            status = 2;
        switch (c) {
        case 'd': {
            String path;
            path.assign(scan_arg);
            path.replace_all("\\", "/");
            if (change_dir(path.c_text()) == 0)
                listed = true;
            break;
        }
        case 'i':
            list_start_dir(listed);
            main_loop();
            break;
        case 'r': {
            con_put_at(1, 1, BANNER, HEADER_ATTR);
            String msg;
            msg.assign("Rebuilding directory tree ( work_path is");
            msg.append(work_path.c_text());
            msg.append(" )");
            status_line2(msg.c_text(), STATUS_ATTR);
            tree_rebuild();
            break;
        }
        case 't':
            con_put_at(1, 1, BANNER, HEADER_ATTR);
            tree_view();
            exit_menu(work_path.c_text());
            break;
        case '+':
            start_at(scan_arg, listed);
            break;
        default:
            list_start_dir(listed);
            show_help();
            break;
        }
    }
}

// ---------------------------------------------------------------- exit and teardown

static void free_lists()
{
    dir_tree.destroy_all();
    find_results.destroy_all();
    user_externals.destroy_all();
    line_history.destroy_all();
    view_filters.destroy_all();
    panelizers.destroy_all();
    free_menu_scratch();
    panelize_list.destroy_all();
    archive_masks.destroy_all();
    clear_files_list();
}

void done()
{
    hand_over_work_path(work_path.c_text());
    if (!tree_empty() && tree_modified)
        tree_save();
    save_options();
    free_lists();
    archive_leave();
}

// ---------------------------------------------------------------- main

int zel_main(int argc, char **argv)
{
    if (int bad = take_cwd_file(argc, argv))
        return bad;
    int settled = picker_options(argc, argv);
    if (settled < 0)
        settled = settle_before_screen(argc, argv);
    if (settled < 0)
        settled = picker_open();
    if (settled >= 0)
        return settled;
    std::printf("%s\n", BANNER);
    std::fflush(stdout);
    con_open();
    signal_console_open(true);
    modal_set_backdrop(redraw_list_screen);
    con_clear(-1);
    con_set_fg(CLR_WHITE);
    con_set_bg(CLR_BLACK);
    con_cursor_hide();

    init();
    int status = process_command_line(argc, argv);

    done();
    con_clear(-1);
    con_cursor_show();
    con_close();
    signal_console_open(false);
    if (picker_on() && status == 0)
        status = picker_finish();
    return status;
}
