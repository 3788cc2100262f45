// Bulk rename in the editor: the names go to a private temporary file, the
// editor the options choose runs on it, and the lines that come back are
// planned and carried out by the engine.
#include "zelbulkui.h"

#include "console.h"
#include "dkstring.h"
#include "pekedit.h"
#include "platform.h"
#include "zelbulk.h"
#include "zelcolors.h"
#include "zelfiles.h"
#include "zellist.h"
#include "zelopt.h"
#include "zeloptmenu.h"
#include "zelstate.h"
#include "zelundo.h"
#include "zelview.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The whole of data as the file's contents (it was made empty).
int write_text(const std::string &path, const std::string &data)
{
    int64_t size = 0;
    PlatFd fd;
    if (int err = plat_open_regular(path.c_str(), true, fd, size))
        return err;
    if (int err = plat_write_at(fd.get(), data.data(), data.size(), 0))
        return err;
    return fd.close();
}

// The file's contents. The editor may have put a new file in its place.
int read_text(const std::string &path, std::string &data)
{
    return plat_read_regular(path.c_str(), INT64_MAX, data);
}

// False when the internal editor could not load the file (it says so).
bool edit_names(const std::string &path)
{
    con_clear();
    redraw_request = 2;
    bool loaded = true;
    if (opt.internal_editor)
        loaded = pek_edit_file(path.c_str());
    else
        run_editor_cmd(path.c_str());
    if (!loaded)
        return false;
    // The editor's own rows are not the list's status lines.
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    return true;
}

struct Taken {
    std::vector<std::string> names;   // as listed
    std::vector<std::string> bases;   // the last parts, as the editor shows them
};

Taken taken_entries()
{
    Taken t;
    bool one = !any_selected();
    for (int i = 0; i < files_count; i++) {
        if (!entry_taken(i, one))
            continue;
        t.names.emplace_back(files_list[i]->name());
        t.bases.emplace_back(files_list[i]->name_ext());
    }
    return t;
}

void fail_with(const char *text, int err)
{
    status_line1(text, STATUS_ATTR);
    status_error(err);
}

// The edited lines, through the editor; false when there are none to use
// (the status lines say why).
bool edited_lines(const std::string &text, std::vector<std::string> &lines)
{
    std::string path;
    int err = plat_make_temp_file("zel-bulk-", path);
    if (err != 0) {
        fail_with("Bulk rename: cannot make the temporary file", err);
        return false;
    }
    err = write_text(path, text);
    bool edited = err == 0 && edit_names(path);
    std::string back;
    if (edited)
        err = read_text(path, back);
    plat_unlink(path.c_str());
    if (err != 0)
        fail_with("Bulk rename: cannot use the temporary file", err);
    lines = bulk_lines(back);
    return edited && err == 0;
}

const char *why_text(const BulkFailure &f)
{
    switch (f.why) {
    case BulkWhy::invalid: return "not a valid name";
    case BulkWhy::exists: return "the name exists";
    case BulkWhy::twice: return "the same new name on two lines";
    case BulkWhy::system: break;
    }
    return plat_error_text(f.err);
}

// "old -> new: why", and where the file was left when that is neither.
String failure_text(const BulkFailure &f, const Taken &t, const std::vector<std::string> &lines)
{
    String msg = t.bases[size_t(f.line)].c_str();
    msg.append(" -> ");
    msg.append(lines[size_t(f.line)].c_str());
    msg.append(": ");
    msg.append(why_text(f));
    if (!f.left_at.empty()) {
        msg.append(", left as ");
        msg.append(f.left_at.c_str());
    }
    return msg;
}

void report(const BulkResult &r, const Taken &t, const std::vector<std::string> &lines)
{
    String msg;
    msg.format("Bulk rename: %d renamed, %d failed", r.renamed, int(r.failed.size()));
    status_line1(msg.c_text(), STATUS_ATTR);
    if (!r.failed.empty())
        status_line2(failure_text(r.failed.back(), t, lines).c_text(), STATUS_ATTR);
}

// The current entry's name after the run: its new one when it got it.
std::string current_after(const BulkResult &r)
{
    std::string name = current_entry()->name();
    for (const BulkRenamed &d : r.done)
        if (d.from == name)
            return d.to;
    return name;
}

// The renames done, for undo; a file left under a temporary name goes back
// from there.
void record_undo(const BulkResult &r)
{
    auto full = [](const std::string &name) {
        return name[0] == '/' ? name : std::string(work_path.c_text()) + name;
    };
    UndoOp op{UndoKind::rename, {}};
    for (const BulkRenamed &d : r.done)
        if (d.ino != 0)
            op.steps.push_back(UndoStep{full(d.from), full(d.to), d.dev, d.ino, {}});
    undo_record(undo_log, std::move(op));
}

} // namespace

void bulk_rename()
{
    if (files_count < 1 || work_mode == WM_ARCHIVE)
        return;
    Taken t = taken_entries();
    std::string text;
    if (bulk_names_text(t.bases, text) >= 0) {
        status_line1("Bulk rename: a name holds a line feed", STATUS_ATTR);
        return;
    }
    std::vector<std::string> lines;
    if (!edited_lines(text, lines))
        return;
    if (lines.size() != t.names.size()) {
        String msg;
        msg.format("Bulk rename: %d names expected, %d given", int(t.names.size()), int(lines.size()));
        status_line1(msg.c_text(), STATUS_ATTR);
        return;
    }
    BulkPlan plan = plan_bulk_rename(t.names, lines, [](const std::string &path) {
        return plat_exists(path.c_str()) != 0;
    });
    BulkResult r = carry_out_bulk_rename(plan);
    record_undo(r);
    std::string cursor = current_after(r);
    rescan_files(0);
    go_to_entry(cursor.c_str());
    report(r, t, lines);
}
