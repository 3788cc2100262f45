// Alt+U and the texts of its outcomes.
#include "zelundoui.h"

#include "dkstring.h"
#include "platform.h"
#include "textcells.h"
#include "zelcolors.h"
#include "zelfiles.h"
#include "zelhook.h"
#include "zellist.h"
#include "zelstate.h"
#include "zelundo.h"
#include "zelview.h"

#include <string>

namespace {

std::string shown(const std::string &path, const std::string &base)
{
    // With base /home/u/ the path /home/u/a.txt becomes a.txt. A path equal to base stays whole,
    // as it would otherwise leave an empty name.
    if (!base.empty() && path.size() > base.size() && path.compare(0, base.size(), base) == 0)
        return path.substr(base.size());
    return path;
}

std::string count_text(const UndoOp &op, const char *what)
{
    return std::to_string(op.steps.size()) + " " + what;
}

// The operation in a few words: what it did, not what the undo did.
std::string operation_text(const UndoOp &op, const std::string &base)
{
    // An operation without steps has no first step to name, and front() on it would be undefined.
    if (op.steps.empty())
        return {};
    bool one = op.steps.size() == 1;
    const UndoStep &s = op.steps.front();
    std::string pair = one ? shown(s.from, base) + " -> " + shown(s.to, base) : "";
    switch (op.kind) {
    case UndoKind::rename: return "rename " + (one ? pair : count_text(op, "entries"));
    case UndoKind::move: return "move " + (one ? pair : count_text(op, "entries"));
    // The place inside the trash is left out of the text: from is the name the user knows.
    case UndoKind::trash:
        return "move " + (one ? shown(s.from, base) : count_text(op, "entries")) + " to the trash";
    case UndoKind::make_dir:
        return one ? "make directory " + shown(s.to, base) : "make " + count_text(op, "directories");
    default: break;
    }
    return {};
}

std::string not_undone_text(UndoKind kind)
{
    switch (kind) {
    case UndoKind::copy: return "Cannot undo: a copy is not undone";
    case UndoKind::erase: return "Cannot undo: an erase is not undone";
    default: break;
    }
    return "Cannot undo: a move across file systems is not undone";
}

// The name the restored entry bears again, when the list shows it.
std::string name_back(const UndoResult &r, const std::string &base)
{
    // Undoing a make directory brings no old name back, so there is none to go to.
    if (r.op.kind == UndoKind::make_dir || r.op.steps.empty())
        return {};
    std::string name = shown(r.op.steps.front().from, base);
    // A slash left in the name means the entry lies outside the work path or deeper below it, so
    // no name is given for the cursor to go to.
    return name.find('/') == std::string::npos ? name : std::string();
}

} // namespace

std::string undo_text(const UndoResult &r, const std::string &base)
{
    switch (r.outcome) {
    case UndoOutcome::undone: return "Undone: " + operation_text(r.op, base);
    case UndoOutcome::empty: return "Nothing to undo";
    case UndoOutcome::not_undone: return not_undone_text(r.op.kind);
    case UndoOutcome::changed: return "Cannot undo: " + shown(r.name, base) + " changed since";
    // A failure leaves the switch for the text below, which adds the system's error.
    case UndoOutcome::failed: break;
    }
    return "Cannot undo: " + shown(r.name, base) + ": " + plat_error_text(r.err);
}

void undo_last()
{
    std::string base = work_path.c_text();
    op_hook->start();
    UndoResult r = undo_newest(undo_log, *op_hook);
    // A failed undo may have put back some of its entries before the error, so the list is read
    // again then too.
    if (r.outcome == UndoOutcome::undone || r.outcome == UndoOutcome::failed) {
        rescan_keep_selection(0);
        // Looked up after the rescan, so that go_to_entry searches the new list.
        std::string back = name_back(r, base);
        if (!back.empty())
            go_to_entry(back.c_str());
        redraw_request = 2;
    }
    status_line1(text_one_row(undo_text(r, base).c_str()).c_text(), STATUS_ATTR);
}
