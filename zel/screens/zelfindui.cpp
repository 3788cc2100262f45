// File find: its menu and prompts, the running log and the results browser.
#include "zelfindui.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "menus.h"
#include "regexp.h"
#include "textcells.h"
#include "zelcolors.h"
#include "zeldir.h"
#include "zelsel.h"
#include "zelfiles.h"
#include "zelfind.h"
#include "zelhist.h"
#include "zelhook.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelprompt.h"
#include "zelstate.h"
#include "zelview.h"

#include <cstring>
#include <string>

namespace {

// The kinds of a run: the menu's hot key, the prefix that makes the answer
// a pattern of its kind (none: a name search) and whether case is folded.
struct FindKind {
    char key;
    const char *prefix;
    bool nocase;
};

const FindKind find_kinds[] = {
    {'N', nullptr, false}, {'F', "\\", true}, {'S', "\\", false}, {'B', "\\", false},
    {'E', "$", false},     {'/', "~", false}, {'\\', "~", true},
};

const char FIND_MENU_ROWS[] =
    "L Last find results,N File find,F Find string (no case),S Scan string (case),"
    "B Scan string (case),E Hex string,/ Regular expresion,\\ Reg.exp (no case)";

const FindKind *kind_of(char key)
{
    for (const FindKind &k : find_kinds)
        if (k.key == key)
            return &k;
    return nullptr;
}

// The hot key of the chosen menu row, 0 after Escape.
char menu_choice()
{
    int row = app_pick_text("File find", FIND_MENU_ROWS, 5);
    if (row < 0)
        return 0;
    const char *p = FIND_MENU_ROWS;
    for (int i = 0; i < row; i++)
        p = std::strchr(p, ',') + 1;
    return *p;
}

// The error text of a pattern that does not compile, kept for the status
// line instead of being written over the screen at the cursor.
std::string pattern_error;

void keep_pattern_error(const char *text)
{
    pattern_error = text;
}

bool pattern_checked()
{
    pattern_error.clear();
    RegexErrorHook old = regex_error_hook();
    regex_set_error_hook(keep_pattern_error);
    bool ok = find_pattern_usable();
    regex_set_error_hook(old);
    if (!ok)
        status_line1(pattern_error.c_str(), STATUS_ATTR);
    return ok;
}

bool ask_pattern(const FindKind &kind)
{
    if (!kind.prefix)
        return true;
    String answer;
    if (!prompt_line("Enter search pattern: ", answer, HID_FIND_PATTERN))
        return false;
    find_pattern.assign(kind.prefix);
    find_pattern.append(answer);
    find_pattern_nocase = kind.nocase;
    return true;
}

bool ask_masks(String &typed)
{
    const char *last = history_get(HID_FIND_MASK, 0);
    typed.assign(last && *last ? last : "*");
    if (!prompt_line("Enter find mask(s): ", typed, HID_FIND_MASK))
        return false;
    find_masks.split(typed.c_text());
    return true;
}

// A relative answer is taken from the work path, so that the hits stay
// valid wherever the user goes next.
bool ask_start_path()
{
    String path;
    path.assign(work_path);
    if (!path_prompt("Enter start path: ", path, true))
        return false;
    if (path.length() && path.char_at(0) != '/')
        path.insert(0, work_path.c_text());
    find_start_path.assign(path);
    return true;
}

void expand_masks()
{
    String expanded;
    for (int i = 0; i < find_masks.count(); i++) {
        String one;
        one.assign(find_masks.token(i));
        expand_mask(one);
        expanded.append(one);
        expanded.append(" ");
    }
    find_masks.split(expanded.c_text());
}

void show_log_header(const String &typed)
{
    con_set_attr(PLAIN_ATTR);
    con_clear();
    con_set_attr(HEADER_ATTR);
    con_goto(1, 1);
    String line;
    line.format("%s\n", BANNER);
    con_put(line.c_text());
    line.format("Find mask: %s\n", typed.c_text());
    con_put(line.c_text());
    line.format("Start path: %s\n", text_one_row(find_start_path.c_text()).c_text());
    con_put(line.c_text());
    if (find_pattern.length()) {
        line.format("Containing pattern: %s\n", find_pattern.c_text());
        con_put(line.c_text());
    }
}

void run_kind(const FindKind &kind)
{
    find_pattern.assign("");
    if (!ask_pattern(kind))
        return;
    String typed;
    if (!ask_masks(typed) || !ask_start_path())
        return;
    if (opt.mask_auto_expand)
        expand_masks();
    if (!pattern_checked())
        return;
    show_log_header(typed);
    find_files(*op_hook);
    // The last directory of the walk is no news once it has ended.
    status_line2("", STATUS_ATTR);
    show_find_results();
}

// Enter on a result: the directory of the hit becomes the work path and
// the cursor goes to the hit. A directory that is gone is reported by the
// change itself, and the work path stays.
void go_to_hit(const char *line)
{
    std::string path = find_result_path(line);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return;
    std::string dir = path.substr(0, slash + 1);
    std::string name = path.substr(slash + 1);
    if (change_dir(dir.c_str()) != 0)
        return;
    go_to_entry(name.c_str(), true);
}

void panelize_results()
{
    panelize_list.destroy_all();
    for (int i = 0; i < find_results.count(); i++)
        panelize_list.append(find_result_path(find_results.get(i)));
    panelize_find_results = true;
    rescan_files(0);
}

} // namespace

void find_log_hit(const char *line)
{
    String shown;
    shown.assign(line);
    shown.ellipsize(con_max_x() - 1);
    con_put("\r");
    con_put_attr(text_one_row(shown.c_text()).c_text(), LIST_ROW_ATTR);
    con_clear_eol();
    con_put("\n");
}

void file_find(bool menu)
{
    char key = 'N';
    if (menu) {
        key = menu_choice();
        request_redraw();
        if (key == 0)
            return;
        if (key == 'L') {
            show_find_results();
            return;
        }
    }
    if (const FindKind *kind = kind_of(key))
        run_kind(*kind);
}

void show_find_results()
{
    redraw_request = 2;
    if (find_results.count() == 0) {
        status_line1("No file find results...", STATUS_ATTR);
        return;
    }
    status_line1_centered(
        "------- ESC Exit ----- ENTER Chdir to target ----- P Panelize all results -----", HEADER_ATTR);
    status_line2("", STATUS_ATTR);
    StringArray rows(find_results.count() + 1, 64);
    for (int i = 0; i < find_results.count(); i++)
        rows.append(text_one_row(find_results.get(i)).c_text());
    MenuLook look;
    look.normal = LIST_ROW_ATTR;
    look.current = LIST_CURRENT_ATTR;
    look.title = HEADER_ATTR;
    look.smooth = opt.dynamic_scroll;
    look.action_key = 'P';
    int chosen = pick_screen("ZEL File find results", rows, look);
    rows.destroy_all();
    // Cleared before acting, so that what the action reports (a directory
    // that is gone) stays on the status lines over the redrawn list.
    con_clear();
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    if (chosen >= 0)
        go_to_hit(find_results.get(chosen));
    else if (chosen == -2)
        panelize_results();
}
