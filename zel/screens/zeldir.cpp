// Directories: the path prompt with completion and histories, changing the
// work path and going to the parent, and the history of work paths left.
#include "zeldir.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "dkuti.h"
#include "fnmatch.h"
#include "lineedit.h"
#include "modal.h"
#include "platform.h"
#include "zelarc.h"
#include "zelcolors.h"
#include "zelfiles.h"
#include "zelhist.h"
#include "zellastdir.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelprompt.h"
#include "zelstate.h"
#include "zeltree.h"
#include "zelview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Typing stops at the longest path the system takes, less its terminating
// zero.
constexpr int PATH_TEXT_LIMIT = PLAT_PATH_MAX - 1;
// The cursor is bounded by the text only.
constexpr int PATH_CURSOR_LIMIT = 1 << 30;

// ---------------------------------------------------------------- small texts

void expand_home(String &text)
{
    if (text.char_at(0) != '~')
        return;
    const char *t = text.c_text();
    const char *slash = std::strchr(t, '/');
    String user;
    user.assign_n(t + 1, slash ? (int)(slash - t) - 1 : text.length() - 1);
    String rest;
    rest.assign(slash ? slash + 1 : "");
    String home;
    if (user.length() == 0) {
        home.assign(home_path);
    } else {
        std::string dir;
        if (plat_user_home(user.c_text(), dir) != 0)
            return;
        home.assign(dir.c_str());
    }
    home.ensure_end('/');
    home.append(rest);
    text.assign(home);
}

// ---------------------------------------------------------------- path prompt

namespace {

// The prompt's own keys go on top of the line-editing core; it shows the
// text on the whole bottom row, a window onto it that scrolls with the
// cursor.
struct PathEdit {
    LineEdit line;
    KeyGather gather;
    // Tab found several candidates: a second Tab offers them in a menu.
    bool offered = false;

    String &text() { return line.text; }
    int pos() const { return line.cur.pos; }
    void to_end() { line_edit_cursor(line, line.text.length()); }
};

// The last cell of the row stays free: a character there would scroll the
// screen.
int window_cells()
{
    return con_max_x() > 2 ? con_max_x() - 1 : 1;
}

void show_edit(const PathEdit &e)
{
    String shown;
    shown.assign_n(e.line.text.c_text() + e.line.cur.page, line_edit_shown(e.line));
    status_line2(shown.c_text(), e.line.first_key ? EDIT_LINE_FIRST_ATTR : EDIT_LINE_ATTR);
    con_goto(line_edit_cursor_cells(e.line) + 1, con_max_y());
}

// Ctrl+A: drop the last path component.
void cut_component(String &text)
{
    int n = text.length();
    if (n == 0)
        return;
    int i = n - 1;
    if (text.char_at(i) == '/')
        i--;
    while (i >= 0 && text.char_at(i) != '/')
        i--;
    text.truncate(i >= 0 ? i + 1 : 1);
}

// The subdirectories of the text's directory part whose names match its last
// part followed by "*", sorted, each as directory part + name + "/".
std::vector<std::string> completion_candidates(const char *text)
{
    const char *slash = std::strrchr(text, '/');
    std::string dir = slash ? std::string(text, slash - text + 1) : std::string();
    std::string mask = std::string(slash ? slash + 1 : text) + "*";
    std::vector<std::string> found;
    PlatDir *d;
    if (plat_open_dir(dir.empty() ? "." : dir.c_str(), d) != 0)
        return found;
    while (const char *name = plat_read_dir(d)) {
        if (match_name(mask.c_str(), name, MN_CASEFOLD) != 0)
            continue;
        std::string path = dir + name;
        FileStatus st;
        if (plat_stat(path.c_str(), st) != 0 || !mode_is_dir(st.mode))
            continue;
        found.push_back(path + "/");
    }
    plat_close_dir(d);
    std::sort(found.begin(), found.end());
    return found;
}

// The comparison starts at the second character: candidates all match the
// typed prefix without regard to case, so a first letter typed in the other
// case ("a" for "Abc" and "abd") must not empty the whole text.
int shared_length(const std::vector<std::string> &c)
{
    int n = (int)c[0].size();
    for (size_t k = 1; k < c.size(); k++) {
        int i = n > 0 ? 1 : 0;
        while (i < n && i < (int)c[k].size() && c[k][i] == c[0][i])
            i++;
        n = i;
    }
    return n;
}

void offer_candidates(PathEdit &e, const std::vector<std::string> &c)
{
    con_cursor_hide();
    StringArray items((int)c.size(), 16);
    for (const std::string &s : c)
        items.append(s.c_str());
    int r = app_pick(10, 5, "Complete...", items);
    if (r >= 0)
        e.text().assign(items.get(r));
    con_cursor_show();
}

// Tab: one candidate replaces the text; several give their shared part and
// a beep, and a second Tab right after offers them all.
void complete(PathEdit &e)
{
    bool second = e.offered;
    e.offered = false;
    std::vector<std::string> c = completion_candidates(e.text().c_text());
    if (c.empty()) {
        alert_beep();
    } else if (second && c.size() > 1) {
        offer_candidates(e, c);
    } else if (c.size() == 1) {
        e.text().assign(c[0].c_str());
    } else {
        e.text().assign_n(c[0].c_str(), shared_length(c));
        alert_beep();
        e.offered = true;
    }
    e.to_end();
}

void from_history(PathEdit &e, int id)
{
    int r = history_menu(5, 5, "ChDir History", id);
    draw_screen();
    if (r < 0)
        return;
    const char *t = history_get(id, r);
    if (!t)
        return;
    e.text().assign(t);
    e.to_end();
}

// "/" right after "~" or "~user": the home directory replaces the text.
bool expand_on_slash(PathEdit &e)
{
    if (e.text().char_at(0) != '~' || std::strchr(e.text().c_text(), '/'))
        return false;
    String before = e.text();
    expand_home(e.text());
    if (e.text() == before)
        return false;
    e.to_end();
    return true;
}

void cut_key(PathEdit &e)
{
    cut_component(e.text());
    line_edit_cursor(e.line, std::min(e.pos(), e.text().length()));
}

void clear_key(PathEdit &e)
{
    e.text().assign("");
    line_edit_cursor(e.line, 0);
}

void absolute_key(PathEdit &e)
{
    std::string canon;
    if (plat_canonical_path(e.text().c_text(), canon) == 0) {
        e.text().assign(canon.c_str());
        e.text().ensure_end('/');
    }
    e.to_end();
}

void old_paths_key(PathEdit &e)
{
    from_history(e, HID_PATH);
}

void old_dirs_key(PathEdit &e)
{
    from_history(e, HID_CHDIR);
}

void tab_key(PathEdit &e)
{
    if (e.text().length())
        complete(e);
}

const struct {
    int key;
    void (*act)(PathEdit &);
} prompt_keys[] = {
    {KC_TAB, tab_key},
    {KC_CTRL_A, cut_key},
    {KC_CTRL_U, clear_key},
    {KC_CTRL_X, absolute_key},
    {KC_PGUP, old_paths_key},
    {KC_PGDN, old_dirs_key},
};

// The first key replaces the whole text, so it always finds room.
void type_char(PathEdit &e, const char *chr, int len)
{
    if (e.line.first_key || e.text().length() + len <= PATH_TEXT_LIMIT)
        line_edit_type_char(e.line, chr, len);
}

void edit_key(PathEdit &e, int key)
{
    if (key != KC_TAB)
        e.offered = false;
    for (const auto &row : prompt_keys) {
        if (row.key == key) {
            row.act(e);
            return;
        }
    }
    if (line_edit_key(e.line, key))
        return;
    if (key == '/' && expand_on_slash(e))
        return;
    char c = char(key);
    if (key >= 32 && key <= 127)
        type_char(e, &c, 1);
}

// Enter: false when the user cancelled at the create question.
bool accept(String &text, bool create)
{
    con_cursor_hide();
    text.trim();
    if (text.char_at(0) == '~')
        expand_home(text);
    if (!create || text.length() == 0 || plat_exists(text.c_text()))
        return true;
    alert_beep();
    int k = wait_key_in("Dir NOT exist! Create? ( ENTER=Yes, ESC=cancel )", "\x1b\rcC");
    if (k == KC_ESC)
        return false;
    if (k != KC_ENTER)
        return true;
    int err = make_path(text.c_text(), NEW_DIR_MODE);
    if (err == 0)
        return true;
    // The system's reason stands under the question.
    status_error(err);
    k = wait_key_in("Cannot create path! ( ESC=cancel, C=continue-anyway )", "\x1b" "Cc");
    return k != KC_ESC;
}

} // namespace

namespace {

struct PathPromptScreen : ModalScreen {
    const char *message;
    bool create;
    PathEdit e;
    bool ok = false;

    void draw() override { show_edit(e); }
    void relayout() override
    {
        status_line1(message, STATUS_ATTR);
        e.line.cur.page_size = window_cells();
        line_edit_cursor(e.line, e.pos());
    }

    bool key(int k) override
    {
        // A click is no typing, and leaves the untouched text as it is.
        if (is_mouse_key(k))
            return false;
        auto typed = [&](const char *bytes, int len) {
            type_char(e, bytes, len);
            e.line.first_key = 0;
        };
        return gather_keys(e.gather, k, typed, [&](int c) { return one_key(c); });
    }

    bool one_key(int k)
    {
        if (k == '\\')
            k = '/';
        if (k == KC_ENTER) {
            ok = accept(e.text(), create);
            return true;
        }
        if (k == KC_ESC)
            return true;
        edit_key(e, k);
        e.line.first_key = 0;
        return false;
    }
};

} // namespace

bool path_prompt(const char *message, String &text, bool create)
{
    status_line1(message, STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    con_cursor_show();
    PathPromptScreen prompt;
    prompt.message = message;
    prompt.create = create;
    line_edit_start(prompt.e.line, text, window_cells(), PATH_CURSOR_LIMIT);
    run_modal(prompt);
    bool ok = prompt.ok;
    text = prompt.e.text();
    con_cursor_hide();
    if (!ok)
        text.assign("");
    status_line1(" ", STATUS_ATTR);
    status_line2(" ", STATUS_ATTR);
    if (text.length()) {
        text.ensure_end('/');
        history_add(HID_PATH, text.c_text());
    }
    text.trim();
    return ok;
}

// ---------------------------------------------------------------- change directory

// A name that does not exist is looked for among the tree's paths that end
// with it; several are offered in a menu. False when that menu is left
// with Escape.
static bool cdpath(String &text)
{
    if (!opt.cd_tree || text.length() == 0 || plat_exists(text.c_text()))
        return true;
    if (tree_empty())
        tree_load();
    StringArray found(16, 16);
    int n = tree_find_suffix(text.c_text(), found);
    if (n == 1)
        text.assign(found.get(0));
    if (n <= 1)
        return true;
    int r = app_pick(10, 5, "Change dir to...", found);
    if (r < 0)
        return false;
    text.assign(found.get(r));
    return true;
}

int change_dir(const char *path)
{
    String text;
    if (path) {
        text.assign(path);
        text.ensure_end('/');
    } else {
        const char *last = history_get(HID_CHDIR, 0);
        text.assign(last ? last : "");
        if (!path_prompt("ChDir to? (TAB, PageUp, PageDown, ^X, ^A)", text, false))
            return 1;
        // Blanks around typed text are a slip of the keyboard; a name
        // taken from the list is used as it is (it may begin with one).
        text.trim();
    }
    history_add(HID_CHDIR, work_path.c_text());
    if (!cdpath(text))
        return 1;

    // Dot and dot-dot parts are resolved as text, for absolute paths too (a
    // stored find result may hold them), so the work path is canonical.
    String target;
    if (text.char_at(0) != '/')
        target.assign(work_path);
    target.append(text);
    target.ensure_end('/');
    std::vector<char> buf(target.length() + 1);
    path_normalise(target.c_text(), buf.data());
    target.assign(buf.data());

    if (int err = plat_chdir(target.c_text())) {
        String msg;
        msg.format("chdir: %s", target.c_text());
        status_line1(msg.c_text(), STATUS_ATTR);
        status_error(err);
        return 1;
    }
    // The archive is left only once the new directory is really there, so
    // that a failed change keeps the archive view consistent.
    work_path.assign(target);
    archive_leave();
    // One tree serves every path ("/" is the only root), so it is never
    // dropped here; it is only brought in when the sizes come from it.
    if (tree_empty() && opt.tree_sizes && opt.auto_tree) {
        tree_load();
        if (tree_empty())
            tree_rebuild();
    }
    rescan_files(0);
    return 0;
}

void chdir_history_menu()
{
    int r = history_menu(5, 5, "ChDir History", HID_CHDIR);
    request_redraw();
    if (r < 0)
        return;
    const char *t = history_get(HID_CHDIR, r);
    if (!t)
        return;
    String path;
    path.assign(t);
    change_dir(path.c_text());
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

// ---------------------------------------------------------------- leaving

// The one place where the directory the program leaves in is decided.
// A child cannot change its shell's directory; ZEL_LASTDIR and --cwd-file
// hand it over, also when the switches (-t) leave without the key loop.
int leave_to(const char *path)
{
    plat_chdir(path);
    std::string cwd;
    if (plat_getcwd(cwd) == 0)
        write_last_dir(cwd.c_str());
    return 0;
}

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
    return leave_to(r == 0 ? startup_path.c_text() : work_path.c_text());
}
