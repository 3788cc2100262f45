// The undo log and the undo of its newest operation.
#include "zelundo.h"

#include "platform.h"
#include "zelbulk.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

UndoLog undo_log;

namespace {

std::string last_part(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool same_entry(const UndoStep &step)
{
    FileStatus st;
    return plat_lstat(step.to.c_str(), st) == 0 && st.dev == step.dev && st.ino == step.ino;
}

// The names the operation itself holds: a name one step vacated may be
// taken by another step's entry (a swap of two names).
std::set<std::string> names_left(const UndoOp &op)
{
    std::set<std::string> left;
    for (const UndoStep &s : op.steps)
        left.insert(s.to);
    return left;
}

// True when the directory holds nothing but the given names.
bool holds_only(const std::string &dir, const std::set<std::string> &allowed)
{
    PlatDir *d = nullptr;
    if (plat_open_dir(dir.c_str(), d) != 0)
        return false;
    bool only = true;
    while (const char *name = plat_read_dir(d))
        if (!allowed.count(dir + "/" + name)) {
            only = false;
            break;
        }
    plat_close_dir(d);
    return only;
}

// The name of the entry that changed: for the trash, where it came from,
// since the name in the trash is not the user's.
const std::string &shown_name(const UndoOp &op, const UndoStep &step)
{
    return op.kind == UndoKind::trash ? step.from : step.to;
}

std::string step_changed(const UndoOp &op, const UndoStep &step, const std::set<std::string> &left)
{
    if (!same_entry(step))
        return shown_name(op, step);
    if (op.kind == UndoKind::make_dir)
        return holds_only(step.to, left) ? std::string() : step.to;
    if (plat_exists(step.from.c_str()) && !left.count(step.from))
        return step.from;
    return {};
}

UndoResult failure(UndoResult r, const std::string &name, int err)
{
    r.outcome = UndoOutcome::failed;
    r.name = name;
    r.err = err;
    return r;
}

UndoResult changed(UndoResult r, const std::string &name)
{
    r.outcome = UndoOutcome::changed;
    r.name = name;
    return r;
}

// Names given back through the bulk rename, which opens a cycle of names
// (a swap) through a temporary name.
UndoResult undo_renames(UndoResult r)
{
    std::vector<std::string> old, names;
    for (const UndoStep &s : r.op.steps) {
        old.push_back(s.to);
        names.push_back(last_part(s.from));
    }
    BulkPlan plan = plan_bulk_rename(old, names, [](const std::string &path) {
        return plat_exists(path.c_str()) != 0;
    });
    BulkResult done = carry_out_bulk_rename(plan);
    if (done.failed.empty())
        return r;
    const BulkFailure &f = done.failed.front();
    return failure(r, old[size_t(f.line)], f.why == BulkWhy::system ? f.err : EEXIST);
}

// The entries moved back, the newest first: each name it vacated is free
// again by then.
UndoResult undo_moves(UndoResult r)
{
    for (auto s = r.op.steps.rbegin(); s != r.op.steps.rend(); ++s) {
        int err = plat_rename_new(s->to.c_str(), s->from.c_str());
        if (err)
            return failure(r, s->to, err);
    }
    return r;
}

UndoResult undo_trash(UndoResult r, OpHook &hook)
{
    for (auto s = r.op.steps.rbegin(); s != r.op.steps.rend(); ++s) {
        int err = trash_restore(s->trashed, s->from.c_str(), hook);
        if (err == ESTALE || err == EEXIST)
            return changed(r, s->from);
        if (err)
            return failure(r, s->from, err);
    }
    return r;
}

// The innermost first, so that each is empty when its turn comes.
UndoResult undo_dirs(UndoResult r)
{
    for (auto s = r.op.steps.rbegin(); s != r.op.steps.rend(); ++s) {
        int err = plat_rmdir(s->to.c_str());
        if (err == ENOTEMPTY || err == EEXIST)
            return changed(r, s->to);
        if (err)
            return failure(r, s->to, err);
    }
    return r;
}

UndoResult carry_out(UndoResult r, OpHook &hook)
{
    r.outcome = UndoOutcome::undone;
    switch (r.op.kind) {
    case UndoKind::rename: return undo_renames(std::move(r));
    case UndoKind::move: return undo_moves(std::move(r));
    case UndoKind::trash: return undo_trash(std::move(r), hook);
    case UndoKind::make_dir: return undo_dirs(std::move(r));
    default: break;
    }
    r.outcome = UndoOutcome::not_undone;
    return r;
}

} // namespace

bool undo_reversible(UndoKind kind)
{
    return kind == UndoKind::rename || kind == UndoKind::move || kind == UndoKind::trash ||
           kind == UndoKind::make_dir;
}

bool undo_step_of(const std::string &from, const std::string &to, UndoStep &step)
{
    FileStatus st;
    if (plat_lstat(to.c_str(), st) != 0)
        return false;
    step = UndoStep{from, to, st.dev, st.ino, {}};
    return true;
}

UndoStep undo_trash_step(const TrashItem &left)
{
    return UndoStep{left.original, left.file_path, left.dev, left.ino, left};
}

void undo_record(UndoLog &log, UndoOp op)
{
    if (undo_reversible(op.kind) && op.steps.empty())
        return;
    log.ops.push_back(std::move(op));
    while (log.ops.size() > UNDO_DEPTH)
        log.ops.pop_front();
}

void undo_record_one(UndoLog &log, UndoKind kind, const std::string &from, const std::string &to)
{
    UndoOp op{kind, {}};
    UndoStep step;
    if (undo_step_of(from, to, step))
        op.steps.push_back(step);
    undo_record(log, std::move(op));
}

std::vector<std::string> undo_missing_dirs(const std::string &path)
{
    std::vector<std::string> missing;
    if (path.empty() || path[0] != '/')
        return missing;
    std::string cur;
    size_t start = 1;
    for (size_t end = start; start <= path.size(); start = end + 1) {
        end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        if (part.empty() || part == ".")
            continue;
        // Above a directory still to be made: its parent, as the text
        // says (no link can lie in between).
        if (part == ".." && !missing.empty() && missing.back() == cur) {
            cur.resize(cur.rfind('/'));
            continue;
        }
        cur += "/" + part;
        if (part != ".." && !plat_exists(cur.c_str()))
            missing.push_back(cur);
    }
    return missing;
}

void undo_add_made_dirs(UndoOp &op, const std::vector<std::string> &dirs)
{
    for (const std::string &dir : dirs) {
        UndoStep step;
        FileStatus st;
        if (plat_lstat(dir.c_str(), st) == 0 && mode_is_dir(st.mode) && undo_step_of("", dir, step))
            op.steps.push_back(step);
    }
}

std::string undo_changed_name(const UndoOp &op)
{
    std::set<std::string> left = names_left(op);
    for (const UndoStep &step : op.steps) {
        std::string name = step_changed(op, step, left);
        if (!name.empty())
            return name;
    }
    return {};
}

UndoResult undo_newest(UndoLog &log, OpHook &hook)
{
    UndoResult r;
    if (log.ops.empty())
        return r;
    r.op = std::move(log.ops.back());
    log.ops.pop_back();
    if (!undo_reversible(r.op.kind)) {
        r.outcome = UndoOutcome::not_undone;
        return r;
    }
    std::string name = undo_changed_name(r.op);
    if (!name.empty())
        return changed(std::move(r), name);
    return carry_out(std::move(r), hook);
}
