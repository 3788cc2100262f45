// The file clipboard's keys and menu over the clipboard of zelclip: the
// file is read again at every use, since another ZEL may have changed it.
#include "zelclipui.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "menus.h"
#include "platform.h"
#include "textcells.h"
#include "zelclip.h"
#include "zelcolors.h"
#include "zelcopycmd.h"
#include "zeldir.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelstate.h"
#include "zelview.h"

#include <string>
#include <vector>

namespace {

const char *mode_word(int mode)
{
    return mode == CM_MOVE ? "move" : "copy";
}

void say(const String &text)
{
    status_line1(text.c_text(), STATUS_ATTR);
}

// The clipboard as it stands now. A file that cannot be read counts as an
// empty clipboard; why is said on status line 2, so that what the command
// says next on line 1 leaves it standing.
Clipboard current_clipboard()
{
    Clipboard clip;
    int r = clipboard_fetch(clip);
    String msg;
    if (r == CLIP_DAMAGED)
        msg.format("Clipboard: %s is damaged, taken as empty", clipboard_file.c_text());
    else if (r != 0)
        msg.format("Clipboard: cannot read %s: %s", clipboard_file.c_text(), plat_error_text(r));
    if (r != 0)
        status_line2(msg.c_text(), STATUS_ATTR);
    return clip;
}

bool keep_clipboard(const Clipboard &clip)
{
    int err = clipboard_store(clip);
    if (err == 0)
        return true;
    String msg;
    msg.format("Clipboard: cannot write %s: %s", clipboard_file.c_text(), plat_error_text(err));
    status_line2(msg.c_text(), STATUS_ATTR);
    return false;
}

// Ctrl+C and Ctrl+X: the taken entries, as full paths, become the
// clipboard of mode.
void put_entries(int mode)
{
    if (files_count <= 0)
        return;
    bool one = !any_selected();
    std::vector<std::string> paths;
    for (int i = 0; i < files_count; i++)
        if (entry_taken(i, one))
            paths.emplace_back(entry_full_name(files_list[i], 0));
    Clipboard clip;
    int left_out = clipboard_take(clip, mode, paths);
    const char *refused = "Clipboard: a name holding a line feed cannot go in";
    if (clip.paths.empty()) {
        status_line1(refused, STATUS_ATTR);
        return;
    }
    if (!keep_clipboard(clip))
        return;
    String msg;
    msg.format("Clipboard: %d entries to %s", int(clip.paths.size()), mode_word(mode));
    say(msg);
    if (left_out == 0)
        return;
    msg.format("%s (%d left out)", refused, left_out);
    status_line2(msg.c_text(), STATUS_ATTR);
}

void put_copy()
{
    put_entries(CM_COPY);
}

void put_move()
{
    put_entries(CM_MOVE);
}

// The paths that moved leave the clipboard as it stands after the run:
// another ZEL may have filled it anew meanwhile.
void forget_moved(const std::vector<std::string> &moved)
{
    Clipboard now = current_clipboard();
    if (moved.empty() || now.mode != CM_MOVE)
        return;
    clipboard_drop(now, moved);
    keep_clipboard(now);
}

// Ctrl+V: the clipboard copied or moved into the work path.
void paste()
{
    Clipboard clip = current_clipboard();
    if (clip.paths.empty()) {
        status_line1("Clipboard is empty", STATUS_ATTR);
        return;
    }
    std::vector<std::string> present, moved;
    int gone = clipboard_present(clip, present);
    copy_paths_into(present, clip.mode, work_path.c_text(), moved);
    if (clip.mode == CM_MOVE)
        forget_moved(moved);
    if (gone == 0)
        return;
    String msg;
    msg.format("Clipboard: %d entries no longer exist, skipped", gone);
    say(msg);
}

void clear()
{
    if (keep_clipboard(Clipboard()))
        status_line1("Clipboard cleared", STATUS_ATTR);
}

// The directory of path becomes the work path, with the cursor on it.
void go_to_path(const std::string &path)
{
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return;
    size_t slash = path.rfind('/', end);
    std::string dir = path.substr(0, slash + 1);
    std::string name = path.substr(slash + 1, end - slash);
    if (change_dir(dir.c_str()) != 0)
        return;
    go_to_entry(name.c_str());
}

// "P Clipboard files list": the paths in a pick list; Enter goes to one.
void show_list()
{
    Clipboard clip = current_clipboard();
    redraw_request = 2;
    if (clip.paths.empty()) {
        status_line1("Clipboard is empty", STATUS_ATTR);
        return;
    }
    status_line1_centered("------- ESC Exit ----- ENTER Chdir to the entry -----", HEADER_ATTR);
    StringArray rows(int(clip.paths.size()) + 1, 64);
    for (const std::string &p : clip.paths)
        rows.append(text_one_row(p.c_str()).c_text());
    MenuLook look;
    look.normal = LIST_ROW_ATTR;
    look.current = LIST_CURRENT_ATTR;
    look.title = HEADER_ATTR;
    look.smooth = opt.dynamic_scroll;
    String title;
    title.format("Clipboard: %d entries to %s", int(clip.paths.size()), mode_word(clip.mode));
    int chosen = pick_screen(title.c_text(), rows, look);
    rows.destroy_all();
    // Cleared before going, so that what the change reports (a directory
    // that is gone) stays over the redrawn list.
    con_clear();
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    if (chosen >= 0)
        go_to_path(clip.paths[size_t(chosen)]);
}

// The menu's rows; the keys reach the same actions by their letters.
struct ClipAction {
    int what;         // the row's hot key in lower case
    const char *row;  // the row of the menu
    void (*run)();
};

const ClipAction ACTIONS[] = {
    {'p', "P Clipboard files list", show_list},
    {'c', "C Copy files to clipboard", put_copy},
    {'x', "X Cut  files to clipboard", put_move},
    {'v', "V Paste files from clipbrd", paste},
    {'e', "E Clear/flush clipboard", clear},
};

void clipboard_menu()
{
    StringArray items(8, 8);
    for (const ClipAction &a : ACTIONS)
        items.append(a.row);
    int chosen = app_pick(50, 5, "File Clipboard", items);
    items.destroy_all();
    if (chosen >= 0)
        ACTIONS[chosen].run();
}

} // namespace

void clipboard_command(int what)
{
    if (work_mode == WM_ARCHIVE) {
        status_line1("Clipboard: not in an archive", STATUS_ATTR);
        return;
    }
    if (what == 0) {
        clipboard_menu();
        return;
    }
    for (const ClipAction &a : ACTIONS)
        if (a.what == what) {
            a.run();
            return;
        }
}
