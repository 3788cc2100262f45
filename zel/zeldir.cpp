// Directories: the path prompt with completion and histories, changing the
// work path, and the history of work paths left.
#include "zeldir.h"

#include "zel.h"
#include "zelfiles.h"
#include "zeluti.h"
#include "zelview.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "dkuti.h"
#include "fnmatch.h"
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Typing stops at this cursor position.
constexpr int PROMPT_TYPE_LIMIT = 70;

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

void expand_mask(String &mask)
{
    if (std::strpbrk(mask.c_text(), "*?"))
        return;
    mask.append("*");
    if (mask.char_at(0) == '.')
        mask.insert(0, "*");
    mask.replace_all("**", "*");
}

void write_last_dir(const char *dir)
{
    const char *file = std::getenv("ZEL_LASTDIR");
    if (!file || !*file)
        return;
    std::FILE *f = std::fopen(file, "w");
    if (!f)
        return;
    std::fputs(dir, f);
    std::fclose(f);
}

// ---------------------------------------------------------------- path prompt

namespace {

struct PathEdit {
    String &text;
    int pos;
    bool insert = true;
    bool first = true;
};

void show_edit(const PathEdit &e, int attr)
{
    status_line2(e.text.c_text(), attr);
    con_goto(e.pos + 1, con_max_y());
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
    PlatDir *d = plat_open_dir(dir.empty() ? "." : dir.c_str());
    if (!d)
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

int shared_length(const std::vector<std::string> &c)
{
    int n = (int)c[0].size();
    for (size_t k = 1; k < c.size(); k++) {
        int i = 0;
        while (i < n && i < (int)c[k].size() && c[k][i] == c[0][i])
            i++;
        n = i;
    }
    return n;
}

// Tab. Returns a key read while offering several candidates that was not a
// second Tab (it is handled next), else 0.
int complete(PathEdit &e)
{
    std::vector<std::string> c = completion_candidates(e.text.c_text());
    int kept = 0;
    if (c.empty()) {
        alert_beep();
    } else if (c.size() == 1) {
        e.text.assign(c[0].c_str());
    } else {
        e.text.assign_n(c[0].c_str(), shared_length(c));
        e.pos = e.text.length();
        show_edit(e, 31);
        alert_beep();
        int key = con_read_key();
        if (key == KC_TAB) {
            con_cursor_hide();
            StringArray items((int)c.size(), 16);
            for (const std::string &s : c)
                items.append(s.c_str());
            int r = app_pick(10, 5, "Complete...", items);
            if (r >= 0)
                e.text.assign(items.get(r));
            con_cursor_show();
        } else {
            kept = key;
        }
    }
    e.pos = e.text.length();
    return kept;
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
    e.text.assign(t);
    e.pos = e.text.length();
}

void type_char(PathEdit &e, int key)
{
    if (e.pos >= PROMPT_TYPE_LIMIT)
        return;
    if (e.first) {
        e.text.assign("");
        e.pos = 0;
    }
    if (!e.insert && e.pos < e.text.length())
        e.text.erase(e.pos, 1);
    e.text.insert_char(e.pos, (char)key);
    e.pos++;
}

// "/" right after "~" or "~user": the home directory replaces the text.
bool expand_on_slash(PathEdit &e)
{
    if (e.text.char_at(0) != '~' || std::strchr(e.text.c_text(), '/'))
        return false;
    String before = e.text;
    expand_home(e.text);
    if (e.text == before)
        return false;
    e.pos = e.text.length();
    return true;
}

void edit_key(PathEdit &e, int key)
{
    int len = e.text.length();
    switch (key) {
    case KC_BACKSPACE:
        if (e.pos > 0)
            e.text.erase(--e.pos, 1);
        return;
    case KC_CTRL_A:
        cut_component(e.text);
        e.pos = std::min(e.pos, e.text.length());
        return;
    case KC_CTRL_U:
        e.text.assign("");
        e.pos = 0;
        return;
    case KC_CTRL_X: {
        std::string canon;
        if (plat_canonical_path(e.text.c_text(), canon) == 0) {
            e.text.assign(canon.c_str());
            e.text.ensure_end('/');
        }
        e.pos = e.text.length();
        return;
    }
    case KC_LEFT:
        if (e.pos > 0)
            e.pos--;
        return;
    case KC_RIGHT:
        if (e.pos < len)
            e.pos++;
        return;
    case KC_HOME:
        e.pos = 0;
        return;
    case KC_END:
        e.pos = len;
        return;
    case KC_INS:
        e.insert = !e.insert;
        return;
    case KC_DEL:
        if (e.pos < len)
            e.text.erase(e.pos, 1);
        return;
    case KC_PGUP:
        from_history(e, HID_PATH);
        return;
    case KC_PGDN:
        from_history(e, HID_CHDIR);
        return;
    default:
        break;
    }
    if (key == '/' && expand_on_slash(e))
        return;
    if (key >= 32 && key <= 127)
        type_char(e, key);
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
    if (k != KC_ENTER || make_path(text.c_text(), 0755) == 0)
        return true;
    k = wait_key_in("Cannot create path! ( ESC=cancel, C=continue-anyway )", "\x1b" "Cc");
    return k != KC_ESC;
}

} // namespace

bool path_prompt(const char *message, String &text, bool create)
{
    status_line1(message, 15);
    status_line2("", 15);
    con_cursor_show();
    PathEdit e{text, text.length()};
    show_edit(e, 112);
    bool ok = false;
    int kept = 0;
    for (;;) {
        int key = kept ? kept : con_read_key();
        kept = 0;
        if (key == '\\')
            key = '/';
        if (key == KC_ENTER) {
            ok = accept(text, create);
            break;
        }
        if (key == KC_ESC)
            break;
        if (key == KC_TAB) {
            e.first = false;
            if (text.length())
                kept = complete(e);
        } else {
            edit_key(e, key);
            e.first = false;
        }
        show_edit(e, 31);
    }
    con_cursor_hide();
    if (!ok)
        text.assign("");
    status_line1(" ", 15);
    status_line2(" ", 15);
    if (text.length()) {
        text.ensure_end('/');
        history_add(HID_PATH, text.c_text());
    }
    text.trim();
    return ok;
}

// ---------------------------------------------------------------- change directory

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
    }
    history_add(HID_CHDIR, work_path.c_text());

    text.trim();
    String target;
    if (text.char_at(0) == '/') {
        target.assign(text);
    } else {
        target.assign(work_path);
        target.append(text);
        target.ensure_end('/');
        std::vector<char> buf(target.length() + 1);
        path_normalise(target.c_text(), buf.data());
        target.assign(buf.data());
    }

    if (plat_chdir(target.c_text()) != 0) {
        int err = errno;
        String msg;
        msg.format("chdir: %s", target.c_text());
        status_line1(msg.c_text(), 15);
        errno = err;
        status_error();
        return 1;
    }
    // The archive is left only once the new directory is really there, so
    // that a failed change keeps the archive view consistent.
    work_path.assign(target);
    if (work_mode == WM_ARCHIVE) {
        archive_name.assign("");
        archive_path.assign("");
        work_mode = WM_NORMAL;
    }
    rescan_files(0);
    return 0;
}

void chdir_history_menu()
{
    int r = history_menu(5, 5, "ChDir History", HID_CHDIR);
    redraw_request = redraw_request < 1 ? 1 : redraw_request;
    if (r < 0)
        return;
    const char *t = history_get(HID_CHDIR, r);
    if (!t)
        return;
    String path;
    path.assign(t);
    change_dir(path.c_text());
}
