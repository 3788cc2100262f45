// Changing entries in place: attribute texts, the attribute box, rename,
// and the entry-edit menu with its rows.
#include "zelattr.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "lineedit.h"
#include "menus.h"
#include "modal.h"
#include "platform.h"
#include "zelcolors.h"
#include "zelcopy.h"
#include "zelhist.h"
#include "zellist.h"
#include "zelprompt.h"
#include "zelundo.h"
#include "zelview.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// ---------------------------------------------------------------- attribute texts

namespace {

struct AttrPosition {
    int pos;
    char letter;
    unsigned bit;
};

const AttrPosition attr_positions[] = {
    {6, 'R', ATTR_READONLY},
    {7, 'H', ATTR_HIDDEN},
    {8, 'S', ATTR_SYSTEM},
    {9, 'A', ATTR_ARCHIVE},
};

const char no_attrs[] = "----------";

} // namespace

void attr_text(unsigned attrs, char out[11])
{
    plat_attr_string(attrs, out);
}

int get_attr_text(const char *path, char out[11])
{
    unsigned bits = 0;
    if (plat_get_attrs(path, bits) != 0) {
        std::memcpy(out, no_attrs, sizeof no_attrs);
        return 1;
    }
    attr_text(bits, out);
    return 0;
}

namespace {

// set_attr_text with the system's reason as its result: 0 or the error.
int set_attrs_of_text(const char *path, const char *text)
{
    char want[11];
    std::memcpy(want, no_attrs, sizeof no_attrs);
    for (int i = 0; i < 10 && text && text[i]; i++)
        want[i] = text[i];
    if (std::strchr(want, '?')) {
        unsigned bits = 0;
        if (int err = plat_get_attrs(path, bits))
            return err;
        char now[11];
        attr_text(bits, now);
        for (int i = 1; i < 10; i++)
            if (want[i] == '?')
                want[i] = now[i];
    }
    unsigned bits = 0;
    for (const AttrPosition &a : attr_positions)
        if (want[a.pos] == a.letter)
            bits |= a.bit;
    return plat_set_attrs(path, bits);
}

} // namespace

int set_attr_text(const char *path, const char *text, int *err)
{
    int reason = set_attrs_of_text(path, text);
    if (err)
        *err = reason;
    return reason == 0 ? 0 : 1;
}

bool edit_attrs(char text[11], bool sel)
{
    static const char *const labels[] = {"Read-only", "Hidden   ", "System   ", "Archive  "};
    static const char *two[] = {"YES", " - ", nullptr};
    static const char *three[] = {"YES", " - ", " ? ", nullptr};
    enum { YES = 0, NO = 1, KEEP = 2 };
    int values[4];
    OptionItem items[5];
    for (int i = 0; i < 4; i++) {
        const AttrPosition &a = attr_positions[i];
        values[i] = sel ? KEEP : (text[a.pos] == a.letter ? YES : NO);
        items[i].key = (unsigned char)a.letter;
        std::snprintf(items[i].label, sizeof items[i].label, "%s", labels[i]);
        items[i].value = &values[i];
        items[i].names = sel ? three : two;
    }
    items[4] = {-1, "", nullptr, nullptr};
    if (app_options(50, 5, "Attributes/Mode", items) != 1)
        return false;
    for (int i = 0; i < 4; i++) {
        const AttrPosition &a = attr_positions[i];
        if (values[i] != KEEP)
            text[a.pos] = values[i] == YES ? a.letter : '-';
    }
    return true;
}

// ---------------------------------------------------------------- answers

namespace {

// Where a time answer holds what: '#' a digit, '_' a digit or a space (the
// day of the month), '.' anything (the weekday and the month name).
const char TIME_LAYOUT[] = "... ... _# ##:##:## ####";

bool fits_time_layout(const char *s)
{
    for (int i = 0; TIME_LAYOUT[i]; i++) {
        char want = TIME_LAYOUT[i], c = s[i];
        bool digit = c >= '0' && c <= '9';
        if (want == '#' ? !digit : want == '_' ? !digit && c != ' ' : want != '.' && c != want)
            return false;
    }
    return true;
}

// The number in columns from..from+n-1 (digits, a space in front at most).
int time_field(const char *s, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; i++)
        v = s[i] == ' ' ? v : 10 * v + (s[i] - '0');
    return v;
}

// The month of a three-letter name in any case, -1 for none.
int month_of(const char *s)
{
    static const char months[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
    char name[4] = {s[0], s[1], s[2], 0};
    text_upper(name);
    int at = text_find(months, name, 0);
    return at < 0 || at % 3 ? -1 : at / 3;
}

// True when the local time v shows the fields written in s: a day or hour
// that does not exist (Feb 30, 25:00, an hour skipped for summer time) is
// moved by the conversion onto one that does, and then differs.
bool time_shows_fields(time_t v, const char *s)
{
    struct tm tm {};
    if (!localtime_r(&v, &tm))
        return false;
    return tm.tm_year + 1900 == time_field(s, 20, 4) && tm.tm_mon == month_of(s + 4) &&
           tm.tm_mday == time_field(s, 8, 2) && tm.tm_hour == time_field(s, 11, 2) &&
           tm.tm_min == time_field(s, 14, 2) && tm.tm_sec == time_field(s, 17, 2);
}

} // namespace

bool entry_time_answer(const char *text, long long &t)
{
    String s(text);
    s.trim();
    if (s.length() != 24 || !fits_time_layout(s.c_text()))
        return false;
    time_t v = time_from_text(s.c_text());
    if (v == 0 || v == time_t(-1) || !time_shows_fields(v, s.c_text()))
        return false;
    t = v;
    return true;
}

bool mode_answer(const char *text, unsigned &mode)
{
    String s(text);
    s.trim();
    if (s.length() == 0 || s.length() > 5)
        return false;
    unsigned v = 0;
    for (int i = 0; i < s.length(); i++) {
        char c = s.char_at(i);
        if (c < '0' || c > '7')
            return false;
        v = v * 8 + unsigned(c - '0');
    }
    if (v > MODE_PERM)
        return false;
    mode = v;
    return true;
}

// ---------------------------------------------------------------- one-line fields

namespace {

// The longest name a rename takes, and the longest answer of the other
// fields (a path: a link's reference).
constexpr int NAME_LIMIT = 512;
constexpr int TEXT_LIMIT = PLAT_PATH_MAX - 1;

// A field on the line-editing core whose place depends on the screen (the
// entry's row, or the bottom row), laid out again on a new size.
struct Field : ModalScreen {
    LineEdit e;
    KeyGather gather;
    int x = 1, y = 1, limit = NAME_LIMIT;
    void (*place)(Field &) = nullptr;
    bool ok = false;

    void draw() override { line_edit_draw(e, x, y); }

    void relayout() override
    {
        int pos = e.cur.pos;
        int old_width = e.cur.page_size;
        place(*this);
        if (e.cur.page_size != old_width) {
            e.cur.page_size = e.cur.page_size > 0 ? e.cur.page_size : 1;
            e.cur.page = 0;
            line_edit_cursor(e, pos);
        }
    }

    // Typed UTF-8 arrives a byte per key and goes in as one character.
    bool key(int k) override
    {
        // A click is no typing, and leaves the untouched text as it is.
        if (is_mouse_key(k))
            return false;
        auto typed = [&](const char *bytes, int len) {
            if (e.text.length() + len <= limit || e.first_key)
                line_edit_type_char(e, bytes, len);
        };
        return gather_keys(gather, k, typed, [&](int c) { return one_key(c); });
    }

    bool one_key(int k)
    {
        if (k >= 32 && k < 256 && k != 127) {
            if (e.text.length() < limit || e.first_key)
                line_edit_type(e, k);
            return false;
        }
        e.first_key = 0;
        if (k == KC_ENTER || k == KC_ESC) {
            ok = k == KC_ENTER;
            return true;
        }
        line_edit_key(e, k);
        return false;
    }
};

// The rename field: on the entry's row, from the column of the selection
// mark to the right edge.
void place_on_entry(Field &f)
{
    f.x = tag_col + 3;
    f.y = file_list_index.pos - file_list_index.page + LIST_TOP_ROW;
    f.e.cur.page_size = con_max_x() - tag_col - 4;
}

void place_on_bottom(Field &f)
{
    f.x = 1;
    f.y = con_max_y();
    f.e.cur.page_size = con_max_x() - 3;
}

// Edits text in the field; true when accepted (text then holds the result).
bool run_field(String &text, void (*place)(Field &), int limit)
{
    Field f;
    f.place = place;
    f.limit = limit;
    place(f);
    line_edit_start(f.e, text, f.e.cur.page_size, limit);
    con_cursor_show();
    run_modal(f);
    con_cursor_hide();
    if (f.ok)
        text = f.e.text;
    return f.ok;
}

// A question on status line one, its answer edited on the bottom row.
bool ask_text(const char *prompt, String &text)
{
    status_line1(prompt, STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    bool ok = run_field(text, place_on_bottom, TEXT_LIMIT);
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    request_redraw();
    return ok;
}

// The directory part of a name, its final "/" included ("" for none).
String dir_part(const char *name)
{
    String d;
    int slash = text_find_last_char(name, '/');
    d.assign_n(name, slash + 1);
    return d;
}

bool valid_base(const char *name)
{
    const char *base = path_last_part(name);
    return *base && std::strcmp(base, ".") != 0 && std::strcmp(base, "..") != 0;
}

// The entry at n becomes a new record of name, keeping its selection and a
// directory size already computed.
void replace_entry(int n, const char *name)
{
    FileEntry *old = files_list[n];
    FileEntry *fi = FileEntry::make(name, nullptr, -1);
    fi->_sel = old->_sel;
    if (fi->_is_dir && old->_is_dir)
        fi->_size = old->_size;
    files_list[n] = fi;
    delete old;
}

// The entry of the file that a rename replaced is gone from the list; the
// cursor stays on the renamed one.
void drop_replaced(int n)
{
    FileEntry *renamed = files_list[n];
    for (int i = 0; i < files_count; i++) {
        if (i == n || std::strcmp(files_list[i]->name(), renamed->name()) != 0)
            continue;
        delete files_list[i];
        files_list[i] = nullptr;
        pack_files_list();
        for (int j = 0; j < files_count; j++)
            if (files_list[j] == renamed)
                file_list_index.go(j);
        clamp_cursor();
        return;
    }
}

// Renames the entry at n to name after the checks; the status line says how
// it went.
void rename_to(int n, const String &name)
{
    const char *from = files_list[n]->name();
    // A name typed with a different directory part would move the entry
    // out of the list's directory; that is the move command's job.
    if (!(dir_part(from) == dir_part(name.c_text()))) {
        status_line1("Cannot rename: the new name is in another directory!", STATUS_ATTR);
        return;
    }
    if (!valid_base(name.c_text())) {
        status_line1("Cannot rename: not a valid name!", STATUS_ATTR);
        return;
    }
    bool replace = false;
    // Another name of the same file: the rename would do nothing and report
    // success while the entry left the list.
    bool taken = plat_exists(name.c_text());
    if (taken && !paths_differ(from, name.c_text())) {
        status_line1("Cannot rename: destination name exists!", STATUS_ATTR);
        return;
    }
    if (taken) {
        int k = wait_key_in("Destination name exists! Replace it? ( ENTER=Yes, ESC=No )",
                            "\r\x1b");
        if (k != KC_ENTER) {
            status_line1("Cannot rename: destination name exists!", STATUS_ATTR);
            return;
        }
        replace = true;
    }
    std::string old_path = entry_full_name(files_list[n], 0);
    int err = replace ? plat_rename(from, name.c_text()) : plat_rename_new(from, name.c_text());
    if (err) {
        status_line1("RENAME: failed.", STATUS_ATTR);
        status_error(err);
        return;
    }
    replace_entry(n, name.c_text());
    undo_record_one(undo_log, UndoKind::rename, old_path, entry_full_name(files_list[n], 0));
    if (replace)
        drop_replaced(n);
    update_totals();
    status_line1("RENAME: ok.", STATUS_ATTR);
}

} // namespace

void rename_entry()
{
    // Inside an archive the names are members, not files of the work path:
    // renaming one would rename whatever file of that name lies there.
    if (files_count < 1 || work_mode == WM_ARCHIVE)
        return;
    int n = file_list_index.pos;
    String name(files_list[n]->name());
    String edited(name);
    bool ok = run_field(edited, place_on_entry, NAME_LIMIT);
    request_redraw();
    if (!ok || edited == name)
        return;
    rename_to(n, edited);
}

// ---------------------------------------------------------------- the entry-edit menu

namespace {

// Runs change (0 or the system's error) over the targets (the current
// entry, or each selected entry in list order); an entry that changed is
// read again. The error count, with last the last failure's error.
template <class Change> int for_targets(bool sel, Change change, int &last)
{
    int errors = 0;
    last = 0;
    for (int i = 0; i < files_count; i++) {
        if (!entry_taken(i, !sel))
            continue;
        FileEntry *fi = files_list[i];
        if (int err = change(fi)) {
            errors++;
            last = err;
            continue;
        }
        fi->refresh(nullptr, -1);
        request_redraw();
    }
    return errors;
}

struct Report {
    const char *errors;
    const char *ok;
};

const Report attr_report = {"Change attr/mode errors: %d", "Change attr/mode ok."};
const Report owner_report = {"Change owner/group errors: %d", "Change owner/group ok."};
const Report time_report = {"Time touch errors: %d", "Time touch ok."};

// err: the last failure's error.
void report(const Report &r, int errors, int err)
{
    if (errors == 0) {
        status_line1(r.ok, STATUS_ATTR);
        return;
    }
    String msg;
    msg.format(r.errors, errors);
    status_line1(msg.c_text(), STATUS_ATTR);
    status_error(err);
}

void change_attrs(bool sel)
{
    char text[11];
    if (sel) {
        std::memcpy(text, "------????", 11);
    } else {
        FileEntry *fi = current_entry();
        // Read once: the question starts from them, and the entry keeps them.
        unsigned bits = 0;
        if (plat_get_attrs(fi->name(), bits) == 0) {
            attr_text(bits, text);
            fi->set_attrs(bits);
        } else {
            std::memcpy(text, no_attrs, sizeof no_attrs);
        }
    }
    int errors = 0, err = 0;
    if (edit_attrs(text, sel))
        errors = for_targets(sel, [&](FileEntry *fi) { return set_attrs_of_text(fi->name(), text); }, err);
    report(attr_report, errors, err);
}

void change_mode(bool sel)
{
    String text;
    text.format("%04o", current_entry()->_st.mode & MODE_PERM);
    if (!ask_text("Mode:", text) || text.length() == 0)
        return;
    unsigned mode = 0;
    if (!mode_answer(text.c_text(), mode)) {
        status_line1("Wrong mode format (octal, for example 0644).", STATUS_ATTR);
        return;
    }
    int err;
    int errors = for_targets(sel, [&](FileEntry *fi) { return plat_chmod(fi->name(), mode); }, err);
    report(attr_report, errors, err);
}

// An empty answer keeps each entry's own id.
bool owner_id(const String &text, bool group, unsigned &id)
{
    id = unsigned(-1);
    if (text.length() == 0)
        return true;
    int err = group ? plat_group_id(text.c_text(), id) : plat_user_id(text.c_text(), id);
    if (err == 0)
        return true;
    String msg;
    msg.format(group ? "Unknown group: %s" : "Unknown owner: %s", text.c_text());
    status_line1(msg.c_text(), STATUS_ATTR);
    return false;
}

void change_owner(bool sel)
{
    // The link itself is changed, so its own record fills the answers.
    FileStatus st;
    if (plat_lstat(current_entry()->name(), st) != 0)
        st = current_entry()->status();
    String owner(plat_user_name(st.uid).c_str()), group(plat_group_name(st.gid).c_str());
    if (!ask_text("Owner:", owner) || !ask_text("Group:", group))
        return;
    owner.trim();
    group.trim();
    unsigned uid, gid;
    if (!owner_id(owner, false, uid) || !owner_id(group, true, gid))
        return;
    int err;
    int errors = for_targets(sel, [&](FileEntry *fi) { return plat_lchown(fi->name(), uid, gid); }, err);
    report(owner_report, errors, err);
}

void rename_row(bool)
{
    rename_entry();
}

// The modification time, the access time, or both.
enum { SET_MODIFY = 1, SET_ACCESS = 2 };

template <int Which> void change_times(bool sel)
{
    String msg("Change times: ");
    msg.append(Which == (SET_MODIFY | SET_ACCESS) ? "MODIFY,ACCESS"
               : Which == SET_MODIFY              ? "MODIFY"
                                                  : "ACCESS");
    msg.append(sel ? " for SELECTED FILES/DIRS:" : " for the current file:");
    msg.append("    PLEASE KEEP THE FORMAT!");
    status_line1(msg.c_text(), STATUS_ATTR);
    String answer = time_text(std::time(nullptr));
    bool ok = prompt_line("", answer, HID_ENTRY_TIME);
    request_redraw();
    if (!ok || answer.length() == 0)
        return;
    long long t = 0;
    if (!entry_time_answer(answer.c_text(), t)) {
        status_line1("Wrong time string format.", STATUS_ATTR);
        return;
    }
    int err;
    int errors = for_targets(sel, [&](FileEntry *fi) {
        // The time left alone keeps its nanoseconds: the record is read
        // afresh, the entry keeps whole seconds only.
        FileStatus st;
        if (plat_stat(fi->name(), st) != 0)
            st = fi->status();
        if (Which & SET_MODIFY) {
            st.mtime = t;
            st.mtime_ns = 0;
        }
        if (Which & SET_ACCESS) {
            st.atime = t;
            st.atime_ns = 0;
        }
        return plat_set_times(fi->name(), st, false);
    }, err);
    report(time_report, errors, err);
}

// A new link of the new reference under a free temporary name beside the
// old one, then renamed over it: the name is never missing, and a failure
// leaves the old link as it was.
int replace_link(const char *name, const char *target)
{
    String temp;
    for (int attempt = 0; attempt < 100; attempt++) {
        temp.format("%s.zel-link-%ld-%d", name, (long)std::time(nullptr), attempt);
        int err = plat_symlink(target, temp.c_text());
        if (err == EEXIST)
            continue;
        if (err)
            return err;
        err = plat_rename(temp.c_text(), name);
        if (err)
            plat_unlink(temp.c_text());
        return err;
    }
    return EEXIST;
}

// The link under the cursor; a selection does not share one reference.
void edit_link(bool)
{
    int n = file_list_index.pos;
    const char *name = files_list[n]->name();
    std::string target;
    if (!plat_is_link(name) || plat_readlink(name, target) != 0) {
        status_line1("Edit SymLink Reference: the entry is not a symbolic link.", STATUS_ATTR);
        return;
    }
    String text(target.c_str());
    if (!ask_text("SymLink reference:", text) || text.length() == 0 || text == target.c_str())
        return;
    int err = replace_link(name, text.c_text());
    if (err) {
        status_line1("Edit SymLink Reference: failed.", STATUS_ATTR);
        status_error(err);
        return;
    }
    files_list[n]->refresh(nullptr, -1);
    status_line1("Edit SymLink Reference: ok.", STATUS_ATTR);
}

struct EditRow {
    const char *text;
    void (*run)(bool sel);
};

const EditRow edit_rows[] = {
    {"M Mode", change_attrs},
    {"U Unix Mode (octal)", change_mode},
    {"O Owner/Group", change_owner},
    {"N Name (TAB)", rename_row},
    {"T Time/Touch Mod+Acc Times", change_times<SET_MODIFY | SET_ACCESS>},
    {"I Modify Time", change_times<SET_MODIFY>},
    {"E Access Time", change_times<SET_ACCESS>},
    {"L Edit SymLink Reference", edit_link},
};

const char *const target_rows[] = {
    "--",
    "+ Target: Toggle",
    "C Target: Current File",
    "S Target: Selection",
};

} // namespace

void edit_entry_menu()
{
    if (files_count < 1)
        return;
    bool sel = any_selected();
    for (;;) {
        StringArray rows(16, 16);
        for (const EditRow &r : edit_rows)
            rows.append(r.text);
        if (any_selected())
            for (const char *r : target_rows)
                rows.append(r);
        String title("Edit entry: ");
        title.append(sel ? "[ SELECTION ] " : "current file");
        menu_look.action_key = KC_TAB;
        int r = app_pick(50, 5, title.c_text(), rows);
        bool tab = menu_look.action_key == -2;
        menu_look.action_key = 0;
        if (tab) {
            rename_entry();
            return;
        }
        if (r < 0)
            return;
        constexpr int fixed = sizeof edit_rows / sizeof edit_rows[0];
        if (r < fixed) {
            edit_rows[r].run(sel);
            return;
        }
        char k = rows.get(r)[0];
        sel = k == '+' ? !sel : k == 'S';
    }
}
