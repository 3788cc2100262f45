// Batch tools over the selected files: letter-case renames, and classify,
// which moves each file into a directory named after a part of its name.
#include "zelrename.h"

#include "clusters.h"
#include "dkstring.h"
#include "dkuti.h"
#include "modal.h"
#include "platform.h"
#include "zelcolors.h"
#include "zelcopy.h"
#include "zelfiles.h"
#include "zelhook.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelreport.h"
#include "zelstate.h"
#include "zelundo.h"
#include "zelview.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

enum class Case { keep, lower, upper };

struct RenameRule {
    const char *row;
    Case stem, ext;
};

const RenameRule rename_rules[] = {
    {"1 README.TXT => readme.txt", Case::lower, Case::lower},
    {"2 README.TXT => readme.TXT", Case::lower, Case::keep},
    {"3 README.TXT => README.txt", Case::keep, Case::lower},
    {"4 readme.txt => README.TXT", Case::upper, Case::upper},
    {"5 readme.txt => README.txt", Case::upper, Case::keep},
    {"6 readme.txt => readme.TXT", Case::keep, Case::upper},
    {"S Sequential rename", Case::keep, Case::keep},
};
constexpr int SEQUENTIAL_ROW = 6;

// One path function over a name of any length.
std::string name_part(char *(*part)(const char *, char *), const char *name)
{
    std::vector<char> buf(std::strlen(name) + 1);
    return part(name, buf.data());
}

std::string convert(std::string text, Case c)
{
    if (c == Case::lower)
        text_lower(text.data());
    else if (c == Case::upper)
        text_upper(text.data());
    return text;
}

std::string renamed(const char *name, const RenameRule &rule)
{
    std::string ext = name_part(path_ext, name);
    std::string out = name_part(path_dir, name) + convert(name_part(path_stem, name), rule.stem);
    if (!ext.empty()) {
        out += '.';
        out += convert(ext, rule.ext);
    }
    return out;
}

// The entry under its new name, with the record and the selection it had.
void give_new_name(int i, const std::string &name)
{
    FileEntry *old = files_list[i];
    FileStatus st = old->status();
    FileEntry *fresh = FileEntry::make(name.c_str(), &st, old->_is_link);
    fresh->_sel = old->_sel;
    files_list[i] = fresh;
    delete old;
}

// 0 when the entry has its new name or keeps a name the rule leaves as it
// is, 1 for an error. A rename done goes to undo.
int rename_entry(int i, const RenameRule &rule, UndoOp &undo)
{
    const char *name = files_list[i]->name();
    std::string to = renamed(name, rule);
    if (to == name)
        return 0;
    // A name that is only an extension (".profile") has an empty stem.
    if (to.empty() || to.back() == '/' || plat_exists(to.c_str()))
        return 1;
    std::string old_path = entry_full_name(files_list[i], 0);
    if (plat_rename_new(name, to.c_str()) != 0)
        return 1;
    give_new_name(i, to);
    UndoStep step;
    if (undo_step_of(old_path, entry_full_name(files_list[i], 0), step))
        undo.steps.push_back(step);
    redraw_request = 2;
    return 0;
}

} // namespace

void rename_tools()
{
    if (files_count < 1) {
        status_line1("No files to rename... (Empty directory)", STATUS_ATTR);
        return;
    }
    if (!any_selected()) {
        status_line1("No files to rename... (You have to select required files)", STATUS_ATTR);
        return;
    }
    StringArray rows(8, 8);
    for (const RenameRule &rule : rename_rules)
        rows.append(rule.row);
    int r = app_pick(50, 5, "Rename Tools", rows);
    if (r < 0)
        return;
    int errors = 0;
    UndoOp undo{UndoKind::rename, {}};
    for (int i = 0; r != SEQUENTIAL_ROW && i < files_count; i++)
        if (files_list[i]->_sel && !files_list[i]->_is_dir)
            errors += rename_entry(i, rename_rules[r], undo);
    undo_record(undo_log, std::move(undo));
    String msg;
    msg.format("Rename complete (errors: %d)", errors);
    status_line1(msg.c_text(), STATUS_ATTR);
}

// ---------------------------------------------------------------- classify

void classify_group(const char *name, char mode, String &out)
{
    if (mode == 'E') {
        std::string ext = name_part(path_ext, name);
        out.assign(ext.empty() ? "---" : ext.c_str());
        return;
    }
    std::string group = name_part(path_stem, name);
    if (mode >= '1' && mode <= '9' && group.size() > size_t(mode - '0'))
        group.resize(size_t(mode - '0'));
    // Never the name of the file that goes into the group.
    if (group.size() == std::strlen(name))
        group += ".---";
    // "." and ".." name no group: such a file would go onto itself or out
    // of the work path; it is not moved, as a file with an empty group.
    if (group == "." || group == "..")
        group.clear();
    out.assign(group.c_str());
}

namespace {

const char *const classify_rows[] = {
    "N Name",
    "E Ext",
    "1 First 1 letter",
    "2 First 2 letters",
    "3 First 3 letters",
    "4 First 4 letters",
    "5 First 5 letters",
    "6 First 6 letters",
    "7 First 7 letters",
    "8 First 8 letters",
    "9 First 9 letter",
};

// The groups of a run by name, letter case ignored: the index of each in
// the list of groups, whose spelling is the one met first.
using GroupIndex = std::unordered_map<std::string, int>;

std::string group_key(const char *name)
{
    std::string key = name;
    for (char &c : key)
        c = char(ascii_lower((unsigned char)c));
    return key;
}

// The index of the group that holds name, or -1.
int group_index(const GroupIndex &index, const String &name)
{
    auto at = index.find(group_key(name.c_text()));
    return at == index.end() ? -1 : at->second;
}

bool classified(const FileEntry *fi)
{
    return fi->_sel && !fi->_is_dir;
}

// Distinct group names of the selected files, in the order first met. A
// name that gives no group (".profile" by name) goes nowhere.
void collect_groups(char mode, StringArray &groups, GroupIndex &index)
{
    for (int i = 0; i < files_count; i++) {
        if (!classified(files_list[i]))
            continue;
        String g;
        classify_group(files_list[i]->name(), mode, g);
        if (g.length() && index.emplace(group_key(g.c_text()), groups.count()).second)
            groups.append(g.c_text());
    }
}

void make_group_dirs(const StringArray &groups)
{
    for (int i = 0; i < groups.count(); i++) {
        String path = work_path + groups.get(i);
        int err = make_path(path.c_text(), NEW_DIR_MODE);
        if (err == 0 || is_dir(path.c_text()))
            continue;
        String msg;
        msg.format("Cannot create directory: %s (press a key)", groups.get(i));
        status_line1(msg.c_text(), STATUS_ATTR);
        status_error(err);
        modal_read_key();
    }
}

// Moves every selected file into its group; the names the list holds are
// the groups' spellings, so "b.C" joins the directory "c" made for "a.c".
void move_into_groups(char mode, const StringArray &groups, const GroupIndex &index, CopyState &state)
{
    for (int i = 0; i < files_count; i++) {
        FileEntry *fi = files_list[i];
        if (!classified(fi) || fi->_is_link)
            continue;
        if (op_hook->cancel())
            break;
        String g;
        classify_group(fi->name(), mode, g);
        int at = group_index(index, g);
        if (at < 0)
            continue;
        std::string src = entry_full_name(fi, 0);
        std::string dst = std::string(work_path.c_text()) + groups.get(at) + "/" + fi->name_ext();
        CopyResult r = move_file(src.c_str(), dst.c_str(), state);
        if (r == CR_ABORTED)
            break;
        if (r == CR_ERROR && !ask_continue_run(dst.c_str(), false, state.err))
            break;
    }
}

} // namespace

void classify_files()
{
    if (!any_selected()) {
        status_line1("Classify function works only on already selected files...", STATUS_ATTR);
        return;
    }
    StringArray rows(16, 16);
    for (const char *row : classify_rows)
        rows.append(row);
    int r = app_pick(50, 5, "Classify files by", rows);
    if (r < 0)
        return;
    char mode = rows.get(r)[0];
    StringArray groups(16, 16);
    GroupIndex index;
    collect_groups(mode, groups, index);
    make_group_dirs(groups);

    CopyState state{};
    state.total_count = totals.sel_count;
    state.total_bytes = totals.sel_size;
    state.over_mode = OM_ASK;
    state.no_free_check = opt.copy_free_space_check ? 0 : 1;
    std::snprintf(state.title, sizeof state.title, "FILE OPERATION: MOVE");
    if (!copy_buff_acquire()) {
        status_error(ENOMEM);
        return;
    }
    struct BufferHeld {
        ~BufferHeld() { copy_buff_release(); }
    } held;
    op_hook->start();
    move_into_groups(mode, groups, index, state);
    rescan_files(0);
}
