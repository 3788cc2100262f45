// User externals and the user menu; the tools menu, the path bookmarks, the
// command line, the incremental search and the key without a function.
#include "zeltools.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "dkuti.h"
#include "fnmatch.h"
#include "modal.h"
#include "zelarcui.h"
#include "zelcolors.h"
#include "zeldir.h"
#include "zelsel.h"
#include "zelhist.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelprompt.h"
#include "zelrename.h"
#include "zelstate.h"
#include "zelundo.h"
#include "zeluti.h"
#include "zelview.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A configuration element is looked at in a copy of at most this length.
constexpr size_t MAX_ELEMENT = 4095;

// The fields of one user-external element "description,key,exts,command".
struct ExternalLine {
    std::string description, key, exts;
    std::string command;      // up to the next comma
    std::string rest;         // everything after the third comma
};

// The text up to the next comma (or the end); p moves past that comma.
std::string next_field(const char *&p)
{
    const char *comma = std::strchr(p, ',');
    size_t n = comma ? size_t(comma - p) : std::strlen(p);
    std::string field(p, n);
    p += comma ? n + 1 : n;
    return field;
}

ExternalLine split_external(const char *element)
{
    std::string copy(element);
    if (copy.size() > MAX_ELEMENT)
        copy.resize(MAX_ELEMENT);
    const char *p = copy.c_str();
    ExternalLine line;
    line.description = next_field(p);
    line.key = next_field(p);
    line.exts = next_field(p);
    line.rest = p;
    line.command = next_field(p);
    return line;
}

// A menu row from a description: the first character in upper case and a
// space after it, so that it is the row's hot key ("mmail" gives "M mail").
std::string menu_row(const std::string &description)
{
    if (description.empty())
        return description;
    std::string row(1, char(ascii_upper((unsigned char)description[0])));
    row += ' ';
    row.append(description, 1, std::string::npos);
    return row;
}

} // namespace

// ---------------------------------------------------------------- user externals

int find_user_external(int key, const char *ext, const char *type, String *command)
{
    // Dots on both sides keep items whole: ".c." is not found in ".abc.".
    std::string ext_probe = ext && *ext ? std::string(ext) + "." : std::string("..");
    std::string type_probe = std::string(".") + (type ? type : "") + ".";
    for (int i = 0; i < user_externals.count(); i++) {
        ExternalLine line = split_external(user_externals.get(i));
        if (key_from_name(line.key.c_str()) != key)
            continue;
        if (ext && line.exts.find(ext_probe) == std::string::npos &&
            line.exts.find(type_probe) == std::string::npos)
            continue;
        if (command)
            command->assign(line.command.c_str());
        return i;
    }
    return -1;
}

void run_external_command(const char *command)
{
    if (work_mode == WM_ARCHIVE)
        archive_run_external(command);
    else
        run_command(command, "");
}

void run_user_external(int key)
{
    FileEntry *fi = current_entry();
    if (!fi) {
        status_line1("Directory is empty: user externals are disabled!", STATUS_ATTR);
        return;
    }
    String command;
    if (find_user_external(key, fi->ext(), fi->_type_str, &command) < 0) {
        std::string msg = "No user external defined for this key and extension (" +
                          std::to_string(key) + "," + fi->ext() + ")";
        status_line1(msg.c_str(), STATUS_ATTR);
        return;
    }
    run_external_command(command.c_text());
}

void user_menu()
{
    StringArray rows(16, 16);
    StringArray commands(16, 16);
    for (int i = 0; i < user_externals.count(); i++) {
        ExternalLine line = split_external(user_externals.get(i));
        String key = line.key.c_str();
        key.ignore_case = 1;
        if (!(key == "menu"))
            continue;
        rows.append(menu_row(line.description).c_str());
        commands.append(line.rest.c_str());
    }
    if (rows.count() == 0) {
        status_line1("No menu user externals defined...", STATUS_ATTR);
        return;
    }
    int r = app_pick(5, 5, "User menu (externals) ", rows);
    if (r >= 0)
        run_external_command(commands.get(r));
}

// ---------------------------------------------------------------- tools menu

namespace {

// "Cannot create directory:" with the part below it, until a key.
void report_make_failure(const String &part)
{
    status_line1("Cannot create directory:", STATUS_ATTR);
    status_line2(part.c_text(), STATUS_ATTR);
    modal_read_key();
}

void make_directories()
{
    String answer;
    if (!prompt_line("Make directory(ies) (use space for separator)", answer, HID_MAKE_DIR))
        return;
    TextSplitter parts(" ", 32);
    parts.split(answer.c_text());
    int failures = 0;
    UndoOp undo{UndoKind::make_dir, {}};
    for (int i = 0; i < parts.count(); i++) {
        String part = parts[i];
        // A relative part belongs to the work path, wherever the process is.
        String path = part.char_at(0) == '/' ? part : work_path + part;
        std::vector<std::string> missing = undo_missing_dirs(path.c_text());
        int err = make_path(path.c_text(), NEW_DIR_MODE);
        undo_add_made_dirs(undo, missing);
        if (err != 0) {
            report_make_failure(part);
            failures++;
        }
    }
    undo_record(undo_log, std::move(undo));
    if (failures == 0)
        status_line1("MKDIR: ok.", STATUS_ATTR);
}

// The absolute form of the current entry; false (with the reason shown)
// when it cannot be had or the list is empty.
bool current_real_path(String &out)
{
    FileEntry *fi = current_entry();
    if (!fi)
        return false;
    int err = canonical_path(entry_full_name(fi, 0), out);
    if (err == 0)
        return true;
    status_error(err);
    return false;
}

void show_real_path()
{
    String real;
    if (current_real_path(real))
        status_line1(real.c_text(), STATUS_ATTR);
}

void chdir_real_path()
{
    String real;
    if (current_real_path(real))
        change_dir(real.c_text());
}

struct ToolRow {
    const char *text;
    void (*run)();
};

void bookmark_menu()
{
    bookmark_go(-1);
}

const ToolRow tool_rows[] = {
    {"R Real path", show_real_path},
    {"D ChDir to Real path", chdir_real_path},
    {"T Make directory", make_directories},
    {"P Preset dirs menu", bookmark_menu},
    {"A Rename tools...", rename_tools},
    {"C Classify files", classify_files},
};

} // namespace

void tools_menu()
{
    StringArray rows(8, 8);
    for (const ToolRow &row : tool_rows)
        rows.append(row.text);
    int r = app_pick(50, 5, "Tools", rows);
    if (r >= 0)
        tool_rows[r].run();
}

// ---------------------------------------------------------------- bookmarks

namespace {

// The menu of slots 1..9; the chosen slot, or -1 for Escape.
int pick_bookmark()
{
    StringArray rows(9, 1);
    for (int i = 1; i <= 9; i++) {
        std::string path = path_bookmarks[i].c_text();
        if (path.size() < 60)
            path.resize(60, ' ');
        String row = (std::to_string(i) + " " + path).c_str();
        row.ellipsize(60);
        rows.append(row.c_text());
    }
    int r = app_pick(5, 5, "Path bookmarks", rows);
    return r < 0 ? -1 : r + 1;
}

} // namespace

void bookmark_go(int slot)
{
    if (slot < 0)
        slot = pick_bookmark();
    if (slot < 0 || slot > 9)
        return;
    // An empty slot gives the empty path, which change_dir takes as "/".
    String path = path_bookmarks[slot];
    change_dir(path.c_text());
}

void bookmark_key(int key)
{
    bookmark_go(key == KC_ALT_0 ? 0 : key - KC_ALT_1 + 1);
}

// ---------------------------------------------------------------- command line

void command_line()
{
    String command;
    if (prompt_line("Command: ", command, HID_COMMAND))
        run_command(command.c_text(), "");
}

// ---------------------------------------------------------------- incremental search

namespace {

CharClass search_class()
{
    CharClass c;
    c.add_range('a', 'z');
    c.add_range('A', 'Z');
    c.add_range('0', '9');
    c.add("._-~");
    c.add("?*>[]");
    return c;
}

// The first entry from start on (going round past the end) whose name the
// pattern matches, or -1.
int search_from(int start, const String &pattern)
{
    String mask = pattern;
    expand_mask(mask);
    for (int n = 0; n < files_count; n++) {
        int i = (start + n) % files_count;
        if (match_name(mask.c_text(), files_list[i]->name_ext(), MN_CASEFOLD) == 0)
            return i;
    }
    return -1;
}

// One key of the search: false when it ends the search.
bool search_key(int key, const CharClass &chars, String &pattern)
{
    if (key == KC_BACKSPACE) {
        if (pattern.length())
            pattern.drop_right(1);
    } else if (chars.contains(key)) {
        pattern.append_char(char(key));
    } else if (key != KC_TAB) {
        return false;
    }
    status_line2(pattern.c_text(), STATUS_ATTR);
    if (files_count < 1)
        return true;
    int start = file_list_index.pos;
    if (key == KC_TAB)
        start = (start + 1) % files_count;
    int hit = search_from(start, pattern);
    if (hit < 0)
        return true;
    file_list_index.go(hit);
    clamp_cursor();
    draw_screen();
    draw_counter();
    return true;
}

} // namespace

void incremental_search()
{
    const CharClass chars = search_class();
    String pattern;
    status_line1("Enter search pattern: ( use TAB to advance )", STATUS_ATTR);
    while (search_key(modal_read_key(), chars, pattern)) {
    }
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
}

void not_implemented()
{
    status_line1("FIXME: not implemented yet", STATUS_ATTR);
}
