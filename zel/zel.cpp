// Start-up, global paths and state, teardown and the termination signals.
#include "zel.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "dkuti.h"
#include "fatal.h"
#include "getopt.h"
#include "menus.h"
#include "modal.h"
#include "platform.h"
#include "scroll.h"

#include "zelcopy.h"
#include "zelfiles.h"
#include "zelopt.h"
#include "zelsel.h"
#include "zeluti.h"
#include "zeldir.h"
#include "zelloop.h"
#include "zelview.h"


#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

// Runs the program from opening the console to exit, and holds the file list in memory. zel_main
// opens the console, init fills paths, options and the first list, then the key loop or the
// command line switches run, and done saves and frees. The signal handler just records a number;
// check_signal does the teardown later, at a point where that can be done in full. The list is an
// array of owned FileEntry pointers with files_count and file_list_index beside it: commands
// delete entries and leave null holes, and pack_files_list closes these and brings count, cursor
// range and totals back into step.
static const char BANNER[] = "ZEL v3.01";

String work_path;
String startup_path;
String home_path;
String tmp_path;
String state_dir;
String opt_file;
String conf_file;
String tree_file;
String history_file;
String find_results_file;
String shell_prog;
String user_name;
String group_name;
String host_name;
String archive_name;
String archive_path;
String archive_list_file;
String external_panelizer;
String files_mask;
TextSplitter files_mask_list(" ,;\t", 32);

// Ends with nullptr, which is what stops the search in choose_conf_file.
static const char *const default_conf_candidates[] = {
#ifdef ZEL_SYSCONFDIR
    ZEL_SYSCONFDIR "/zel.cfg",
#endif
    "/etc/zel.cfg",
    "/usr/local/etc/zel.cfg",
    "/usr/local/zel.cfg",
    nullptr,
};
const char *const *conf_candidates = default_conf_candidates;

static void set_work_path_from_cwd()
{
    std::string cwd;
    if (plat_getcwd(cwd) == 0)
        work_path.assign(cwd.c_str());
    else
        work_path.assign("/");
    // Names are appended straight to work_path, as in entry_full_name, so it has to end in a
    // slash.
    work_path.ensure_end('/');
}

// ---------------------------------------------------------------- later units
// Calls into units that have not landed yet; each becomes the real call.

static void call_tree_save_if_modified() {}
static void call_free_tree() {}
static void call_tree_rebuild() {}
static void call_tree_view() {}
static int call_main_loop()
{
    return main_loop();
}
static void call_change_dir(const char *path)
{
    change_dir(path);
}

// ---------------------------------------------------------------- paths


static const char *env_value(const char *name)
{
    // getenv answers null for an unset variable; the callers pass the result on to assign, so they
    // get a text instead. Where unset must be told from set, they call getenv themselves.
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
    if (is_readable(conf_file.c_text()))
        return;
    for (const char *const *c = conf_candidates; c && *c; c++) {
        if (is_readable(*c))
            conf_file.assign(*c);
    }
}

// SHELL comes first, then COMSPEC; ZEL_SHELL overrides both when it is set, and /bin/sh is the
// last resort.
static void choose_shell()
{
    shell_prog.assign(env_value("SHELL"));
    if (shell_prog.length() == 0)
        shell_prog.assign(env_value("COMSPEC"));
    if (std::getenv("ZEL_SHELL"))
        shell_prog.assign(env_value("ZEL_SHELL"));
    if (shell_prog.length() == 0)
        shell_prog.assign("/bin/sh");
}

// The order matters: startup_path copies work_path, and the substitute home directory is built
// from tmp_path and user_name, so these three must be set first. The state files all get their
// names from state_dir, and the configuration file may then be replaced by choose_conf_file.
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

    // Taken before any switch or key can change work_path, so that the exit menu can still offer
    // the directory the program was started in.
    startup_path.assign(work_path.c_text());

    tmp_path.assign(env_value("TEMP"));
    // TMP wins over TEMP when both are set.
    if (std::getenv("TMP"))
        tmp_path.assign(env_value("TMP"));
    if (tmp_path.length() == 0)
        tmp_path.assign("/tmp/");
    else
        tmp_path.ensure_end('/');

    if (std::getenv("HOME")) {
        home_path.assign(env_value("HOME"));
    } else {
        // Without HOME a directory per user under the temporary one stands in: with tmp_path
        // "/tmp/" and user "ann" it is "/tmp/ann/". It may not exist yet, hence make_path.
        home_path.assign(tmp_path.c_text());
        home_path.append(user_name.c_text());
        home_path.append("/");
        make_path(home_path.c_text(), 0755);
    }
    home_path.replace_all("\\", "/");

    state_dir.assign(rc_dir("zel"));

    opt_file.assign(state_dir.c_text());
    opt_file.append("zel.opt");
    conf_file.assign(state_dir.c_text());
    conf_file.append("zel.cfg");
    tree_file.assign(state_dir.c_text());
    tree_file.append("zel.tre");
    history_file.assign(state_dir.c_text());
    history_file.append("zel.hst");
    find_results_file.assign(state_dir.c_text());
    find_results_file.append("zel.ffr");

    // conf_file now names the user's own file. If that can be opened it stays; if neither it nor a
    // candidate can, it stays as well, so conf_file always holds a name.
    choose_conf_file();
    choose_shell();
}

// Needs an open console, since list_page_size asks for the screen height. The options are loaded
// before file_list_index takes its scrolling mode from them, and the directory is read last, when
// paths, mask and page size are in place.
void init()
{
    init_paths();
    load_config();

    file_list_index.smooth = opt.dynamic_scroll;
    file_list_index.wrap = 0;
    file_list_index.page_size = list_page_size();

    files_mask.assign("*");
    // files_mask_list is the split form of files_mask; whoever changes the text has to split it
    // again.
    files_mask_list.split(files_mask.c_text());

    menu_look.normal = 23;
    menu_look.current = 47;
    menu_look.title = 95;

    install_signal_handlers();
    std::srand((unsigned)std::time(nullptr));

    redraw_request = 2;
    rescan_files(0);
}

// ---------------------------------------------------------------- switches

#if defined(__linux__)
#define ZEL_TARGET_OS "Linux"
#else
#define ZEL_TARGET_OS "Unix"
#endif
#if defined(__clang__)
// Clang defines __GNUC__ too, so it has to be tested before GCC.
#define ZEL_TARGET_CC "Clang"
#elif defined(__GNUC__)
#define ZEL_TARGET_CC "GCC"
#else
#define ZEL_TARGET_CC "C++"
#endif

const char *help_text()
{
    static const char text[] =
        "ZEL v3.01\n"
        "Command line switches:\n"
        "  none    -- run in interactive mode (DEFAULT)\n"
        "  -h      -- this help screen\n"
        "  -i      -- go temporarily into interactive mode\n"
        "  -d path -- change current path to `path'\n"
        "  -r      -- rebuild DirTree (of the whole file system, from /)\n"
        "  -t      -- view DirTree\n"
        "  -v      -- version information\n"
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

static void put_help()
{
    con_put_at(1, 1, help_text(), 3);
}

static void show_help()
{
    modal_read_key(put_help);
}

// Each switch is carried out as soon as it is scanned, so a later one works on what an earlier one
// left: "-d /usr/src/ -i" changes the directory first and then enters the key loop there.
void process_command_line(int argc, char **argv)
{
    for (;;) {
        int c = scan_options(argc, argv, "hrd:ti");
        if (c == -1)
            break;
        switch (c) {
        case 'd': {
            String path;
            path.assign(scan_arg);
            path.replace_all("\\", "/");
            call_change_dir(path.c_text());
            break;
        }
        case 'i':
            call_main_loop();
            break;
        case 'r': {
            con_put_at(1, 1, BANNER, 14);
            String msg;
            msg.assign("Rebuilding directory tree ( work_path is");
            msg.append(work_path.c_text());
            msg.append(" )");
            status_line2(msg.c_text(), 15);
            call_tree_rebuild();
            break;
        }
        case 't':
            con_put_at(1, 1, BANNER, 14);
            call_tree_view();
            // With a path given, exit_menu asks nothing: it changes to work_path and hands that
            // directory over.
            exit_menu(work_path.c_text());
            break;
        case '+':
            // A plain argument is no switch: nothing to do with it.
            break;
        default:
            // -h has no case of its own and arrives here.
            show_help();
            break;
        }
    }
}

// ---------------------------------------------------------------- exit and teardown

static void free_lists()
{
    call_free_tree();
    find_results.destroy_all();
    user_externals.destroy_all();
    line_history.destroy_all();
    view_filters.destroy_all();
    panelizers.destroy_all();
    free_menu_scratch();
    panelize_list.destroy_all();
    archive_masks.destroy_all();
}

// The one place where the directory the program leaves in is decided.
// A child cannot change its shell's directory; ZEL_LASTDIR hands it over,
// also when the switches (-t) leave without the key loop.
static int leave_to(const char *path)
{
    plat_chdir(path);
    std::string cwd;
    // The directory is read back after the change instead of trusting path, so what is handed over
    // is where the process really is, also when the change failed.
    if (plat_getcwd(cwd) == 0)
        write_last_dir(cwd.c_str());
    return 0;
}

// Answers 0 to leave and 1 to stay. A path skips the menu; null brings it up, and cancelling it
// means stay.
int exit_menu(const char *path)
{
    if (path)
        return leave_to(path);
    alert_beep();
    StringArray items(2, 2);
    items.append("X Exit (to startup path)");
    items.append("Q Quit (to work path)   ");
    int r = app_pick(50, 5, "  Exit ZEL?", items);
    if (r < 0)
        return 1;
    // Depends on the order of the rows above: row 0 is the startup path, row 1 the work path.
    return leave_to(r == 0 ? startup_path.c_text() : work_path.c_text());
}

// Shared by the normal end in zel_main and by check_signal. Both call it while the console is
// still open and close that afterwards.
void done()
{
    call_tree_save_if_modified();
    save_options();
    free_lists();
    if (archive_list_file.length() && plat_exists(archive_list_file.c_text()))
        std::remove(archive_list_file.c_text());
}

// ---------------------------------------------------------------- signals

static volatile std::sig_atomic_t signal_seen = 0;
// Tells check_signal whether the console still has to be closed; zel_main sets it after con_open
// and clears it after con_close.
static bool console_is_open = false;

// A handler may interrupt the program anywhere, even inside malloc or stdio, so it does no more
// than store the number. A second signal before the next check replaces the first.
static void record_signal(int sig)
{
    signal_seen = sig;
}

// Installed without SA_RESTART, so that a blocking key read returns with
// EINTR and the console calls check_signal (std::signal would restart it).
// The platform layer offers no signal call; this is the one system call of
// the application outside it.
void install_signal_handlers()
{
    struct sigaction sa = {};
    sa.sa_handler = record_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGQUIT})
        sigaction(sig, &sa, nullptr);
    con_set_interrupt_hook(check_signal);
}

int pending_signal()
{
    return signal_seen;
}

// Returns at once when nothing is pending; otherwise it does not return. Console calls reach it
// through the hook set in install_signal_handlers.
void check_signal()
{
    int sig = signal_seen;
    if (!sig)
        return;
    // Cleared before the teardown, so that a console call made during done does not find the same
    // signal and start a second teardown. The local copy keeps the number for the message.
    signal_seen = 0;
    // std::exit does not unwind the stack, so an interrupted copy_regular never gets to remove its
    // half-written target; it has to be done here.
    copy_remove_partial();
    done();
    if (console_is_open) {
        con_bell();
        con_clear(-1);
        con_cursor_show();
        con_close();
        console_is_open = false;
    }
    // The terminal is restored before the message is printed, so that the text lands on the normal
    // screen and stays readable after the exit.
    con_restore_terminal();
    std::printf("zel: signal received: %d -- terminated\n", sig);
    std::fflush(stdout);
    std::exit(200);
}

// ---------------------------------------------------------------- main

int zel_main(int argc, char **argv)
{
    std::printf("%s\n", BANNER);
    // Flushed so that the banner leaves the stdio buffer before the console takes over the
    // terminal.
    std::fflush(stdout);
    con_open();
    console_is_open = true;
    modal_set_backdrop(redraw_list_screen);
    con_clear(-1);
    con_set_fg(7);
    con_set_bg(0);
    con_cursor_hide();

    init();
    // Without arguments the key loop runs. With arguments just the switches run, and the program
    // ends after the last one unless -i asked for the loop.
    if (argc < 2)
        call_main_loop();
    else
        process_command_line(argc, argv);

    done();
    con_clear(-1);
    con_cursor_show();
    con_close();
    console_is_open = false;
    return 0;
}

// ---------------------------------------------------------------- file list state

FileEntry *files_list[MAX_FILES];
// Outside a command, entries 0 to files_count - 1 are set and the slots after them are null. While
// a command drops entries there may be null holes below files_count, until pack_files_list runs.
int files_count = 0;
ScrollRange file_list_index;
int work_mode = WM_NORMAL;
FileTotals totals;

int list_page_size()
{
    int n = con_max_y() - 7;
    // The floor of 1 keeps paging meaningful on a tiny screen: a con_max_y() of 25 gives 18 rows,
    // one of 7 would give 0.
    return n > 0 ? n : 1;
}

void clear_files_list()
{
    // Goes over the whole array, not just files_count entries, so nothing is leaked whatever the
    // count says; deleting a null slot does nothing. The cursor range in file_list_index is left
    // as it was.
    for (int i = 0; i < MAX_FILES; i++) {
        delete files_list[i];
        files_list[i] = nullptr;
    }
    files_count = 0;
    totals = FileTotals();
}

// ---------------------------------------------------------------- file entry

static constexpr unsigned MODE_EXEC = 0111;

// Keeps one copy of the name and points into it: "src/zel.cpp" gives _name_ext "zel.cpp" and _ext
// ".cpp". In ".profile" the dot is the first character and starts no extension, so _ext points at
// the closing zero, as it does for "Makefile". The refresh call ends in drop_view, which deletes
// _view, so that field must be null before this body runs.
FileEntry::FileEntry(const char *name, const FileStatus *st, int link)
{
    size_t n = std::strlen(name);
    _name = new char[n + 1];
    std::memcpy(_name, name, n + 1);
    const char *slash = std::strrchr(_name, '/');
    _name_ext = slash ? slash + 1 : _name;
    const char *dot = std::strrchr(_name, '.');
    _ext = (dot && dot > _name) ? dot : _name + n;
    refresh(st, link);
}

FileEntry::~FileEntry()
{
    // _name_ext and _ext point into _name and must not be deleted themselves.
    delete[] _name;
    delete[] _view;
}

// The attribute bits of the entry from the record it already holds, so that
// reading a directory adds no second status call per entry.
static unsigned entry_attrs(const FileEntry *fi)
{
    return plat_attrs_of(fi->_name, fi->_st);
}

// The order of the tests decides. A directory reached through a link is "<>", but a linked device
// keeps its device mark. Directories normally carry execute bits, so they must be handled before
// the "**" test.
static const char *type_mark(unsigned mode, int is_link)
{
    unsigned type = mode & MODE_TYPE;
    if (type == MODE_DIR && is_link)
        return "<>";
    if (type == MODE_BLK)
        return "==";
    if (type == MODE_CHR)
        return "++";
    if (type == MODE_FIFO)
        return "()";
    if (is_link)
        return "->";
    if (type == MODE_DIR)
        return "[]";
    if (mode & MODE_EXEC)
        return "**";
    return "--";
}

// A null st makes it read the status itself, and a negative link makes it ask whether the name is
// a link; callers that know either one save the call.
void FileEntry::refresh(const FileStatus *st, int link)
{
    if (st)
        _st = *st;
    else
        entry_status(_name, _st);
    _is_link = link >= 0 ? link : plat_is_link(_name);
    _is_dir = (_st.mode & MODE_TYPE) == MODE_DIR;
    std::memcpy(_type_str, type_mark(_st.mode, _is_link), 3);
    std::memcpy(_mode_str, "----------", 11);
    if (work_mode != WM_ARCHIVE)
        plat_attr_string(entry_attrs(this), _mode_str);
    // -1 marks a directory whose contents have not been measured: view shows "[DIR]" for it and
    // the totals count it as 0.
    _size = _is_dir ? -1 : (double)_st.size;
    // entry_color reads _is_dir and _type_str, so both must be up to date by now.
    _color = entry_color(this);
    drop_view();
}

// Gives a directory a measured size, which view then shows as digits in place of "[DIR]". The
// cached row goes, but the totals are left to update_totals.
void FileEntry::set_size(double size)
{
    _size = size;
    drop_view();
}

void FileEntry::drop_view()
{
    delete[] _view;
    _view = nullptr;
}

const char *FileEntry::name() const
{
    DK_ASSERT_TEXT(_name, "_name");
    return _name;
}

const char *FileEntry::name_ext() const
{
    DK_ASSERT_TEXT(_name_ext, "_name_ext");
    return _name_ext;
}

const char *FileEntry::ext() const
{
    DK_ASSERT_TEXT(_ext, "_ext");
    return _ext;
}

// 0 is the status change time and 2 the access time; every other value means the modification
// time.
int64_t entry_time(const FileEntry *fi, int time_type)
{
    if (time_type == 0)
        return fi->_st.ctime;
    if (time_type == 2)
        return fi->_st.atime;
    return fi->_st.mtime;
}

// Owner and group names are asked of the system once per id.
struct IdName {
    uint32_t id;
    char text[16];
};

// Looks the id up among those already asked for and adds it when it is new. After 64 different ids
// the rest share one scratch slot and are asked for again each time; a text from there holds until
// the next such id, so callers must use it at once.
static const char *cached_id_text(IdName *cache, int &used, uint32_t id, bool group)
{
    for (int i = 0; i < used; i++)
        if (cache[i].id == id)
            return cache[i].text;
    static IdName scratch;
    IdName &slot = used < 64 ? cache[used++] : scratch;
    slot.id = id;
    // The platform answers the id as text when it has no name, which is
    // the "%8d" form once right-aligned.
    std::string name = group ? plat_group_name(id) : plat_user_name(id);
    std::snprintf(slot.text, sizeof slot.text, "%8s", name.c_str());
    // "%8s" pads short names but does not shorten long ones; cutting at 8 keeps the columns
    // aligned, so "administrator" shows as "administ".
    slot.text[8] = 0;
    return slot.text;
}

static const char *owner_text(uint32_t uid)
{
    static IdName cache[64];
    static int used = 0;
    return cached_id_text(cache, used, uid, false);
}

static const char *group_text(uint32_t gid)
{
    static IdName cache[64];
    static int used = 0;
    return cached_id_text(cache, used, gid, true);
}

// Builds the row once and keeps it until drop_view. Whatever the text depends on, such as the
// column options, the time type or the screen width, needs the cached rows dropped when it
// changes.
const char *FileEntry::view()
{
    if (_view)
        return _view;
    String line;
    // The long name view leaves out all columns but the type mark, which it shows even when
    // show_type is off.
    if (!opt.long_name_view) {
        if (opt.show_mode) {
            line.append(_mode_str);
            line.append(" ");
        }
        if (opt.show_owner) {
            line.append(owner_text(_st.uid));
            line.append(" ");
        }
        if (opt.show_group) {
            line.append(group_text(_st.gid));
            line.append(" ");
        }
        if (opt.show_time) {
            char buf[32];
            line.append(short_time_text((time_t)entry_time(this, opt.time_type), buf));
            line.append(" ");
        }
        if (opt.show_size) {
            String size;
            if (_is_dir && _size < 0) {
                size.assign("[DIR]");
            } else {
                size.assign_whole(_size);
                size.group_digits(',');
            }
            size.pad(14, ' ');
            line.append(size.c_text());
            line.append(" ");
        }
    }
    if (opt.show_type || opt.long_name_view)
        line.append(_type_str);
    line.append("   ");
    line.append(_name);

    int w = con_max_x();
    _view = new char[w + 1];
    int n = (int)line.length();
    if (n > w)
        n = w;
    // The row is cut or filled with blanks to exactly the screen width, so drawing it also wipes
    // what stood there before.
    std::memcpy(_view, line.c_text(), n);
    std::memset(_view + n, ' ', w - n);
    _view[w] = 0;
    DK_ASSERT_TEXT(std::strlen(_view) == (size_t)con_max_x(), "strlen( _view ) == (size_t)con_max_x()");
    return _view;
}

// ---------------------------------------------------------------- list helpers

// The shared buffer grows with the path: a path cut at a fixed length can
// name another, existing file, and erase or move would act on that one.
const char *entry_full_name(const FileEntry *fi, int with_slash)
{
    // One buffer serves all calls: the next call overwrites the text, so a caller that needs the
    // path for longer must copy it.
    static std::string buf;
    buf.clear();
    // A name that starts with "/" is already a full path and gets no directory in front.
    if (fi->name()[0] != '/')
        buf = work_mode == WM_ARCHIVE ? archive_path.c_text() : work_path.c_text();
    buf += fi->name();
    if (with_slash && fi->_is_dir)
        buf += '/';
    return buf.c_str();
}

static int color_with_key(const char *key)
{
    for (int i = 0; i < 16; i++)
        if (std::strstr(ext_colors[i].c_text(), key))
            return i;
    return -1;
}

// Directories have a fixed color, also with colors off. Other entries are looked up by extension,
// then by type mark, and fall back to 7.
int entry_color(const FileEntry *fi)
{
    if (fi->_is_dir)
        return 3;
    if (!opt.use_colors)
        return 7;
    String key;
    if (fi->name()[0] == '.')
        key.assign(".dotfiles");
    else if (fi->ext()[0])
        key.assign(fi->ext());
    else
        key.assign(".");
    // The closing dot makes the search match whole extensions: ".c" becomes ".C.", which is not
    // found inside ".CPP.". The key is in capitals, so the texts in ext_colors must be too.
    key.append(".");
    for (int i = 0; i < key.length(); i++) {
        char ch = key.char_at(i);
        if (ch >= 'a' && ch <= 'z')
            key.set_char(i, (char)(ch - 32));
    }
    int c = color_with_key(key.c_text());
    if (c >= 0)
        return c;
    // The second try uses the type mark, for example ".**." for an executable file.
    key.assign(".");
    key.append(fi->_type_str);
    key.append(".");
    c = color_with_key(key.c_text());
    return c >= 0 ? c : 7;
}

static double counted_size(const FileEntry *fi)
{
    return fi->_size < 0 ? 0 : fi->_size;
}

// Reads every slot below files_count without a null test, so holes must be packed away first. The
// disk figures are those of the current directory and become 0 when they cannot be read.
void update_totals()
{
    totals.files_size = 0;
    totals.sel_count = 0;
    totals.sel_size = 0;
    for (int i = 0; i < files_count; i++) {
        const FileEntry *fi = files_list[i];
        totals.files_size += counted_size(fi);
        if (fi->_sel) {
            totals.sel_count++;
            totals.sel_size += counted_size(fi);
        }
    }
    FsFigures fs;
    if (plat_fs_figures(".", fs) == 0) {
        double blocks = (double)(opt.show_user_free ? fs.avail_blocks : fs.free_blocks);
        totals.free_bytes = (double)fs.block_size * blocks;
        totals.total_bytes = (double)fs.block_size * (double)fs.total_blocks;
        totals.block_size = (double)fs.block_size;
    } else {
        totals.free_bytes = 0;
        totals.total_bytes = 0;
        totals.block_size = 0;
    }
    info_redraw = 1;
}

// Call it after entries were deleted and their slots set to null. It moves the remaining ones down
// in their old order: A, null, null, D, E becomes A, D, E with a count of 3. next never goes back,
// so the array is passed over once.
void pack_files_list()
{
    int old_count = files_count;
    int next = 0;
    for (int i = 0; i < old_count; i++) {
        if (files_list[i])
            continue;
        if (next <= i)
            next = i + 1;
        while (next < old_count && !files_list[next])
            next++;
        if (next >= old_count)
            break;
        files_list[i] = files_list[next];
        files_list[next] = nullptr;
    }
    int n = 0;
    while (n < MAX_FILES && files_list[n])
        n++;
    files_count = n;
    file_list_index.min = 0;
    // An empty list gives a max of -1, below min.
    file_list_index.max = files_count - 1;
    file_list_index.page_size = list_page_size();
    // Has to follow the new files_count, since it walks the entries up to that count.
    update_totals();
    clamp_cursor();
    // Removing entries at the end can leave the window past the new end,
    // with the cursor off screen: bring the window to the cursor's page.
    int top = file_list_index.page;
    if (file_list_index.pos < top || file_list_index.pos >= top + file_list_index.page_size)
        file_list_index.go(file_list_index.pos);
    redraw_request = 2;
}
