// The undo log: what the reversible operations of this run left behind
// (names, device and inode of each entry), newest last, and the undo of the
// newest one. An operation is undone only while every entry it left is
// still as it left it; nothing is ever replaced on the way back. Never
// draws: the caller turns the result into a text.
#pragma once

#include "zelhook.h"
#include "zeltrash.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// How many operations the log keeps; an older one falls off.
constexpr size_t UNDO_DEPTH = 20;

enum class UndoKind {
    rename,      // a name changed within its directory
    move,        // a move within one file system (a rename to elsewhere)
    trash,       // a move to the trash
    make_dir,    // directories made
    copy,        // the kinds below are recorded only to say they are not undone
    erase,
    move_across, // a move that copied, then removed the source
};

// One entry the operation left: it went from `from` (empty for a made
// directory) to `to`, which bore dev and ino then. Absolute paths.
struct UndoStep {
    std::string from, to;
    uint64_t dev = 0, ino = 0;
    TrashItem trashed; // with UndoKind::trash: what to put back
};

struct UndoOp {
    UndoKind kind = UndoKind::rename;
    std::vector<UndoStep> steps; // in the order they happened
};

struct UndoLog {
    std::deque<UndoOp> ops; // newest last
};

// The program's log.
extern UndoLog undo_log;

// What became of an undo.
enum class UndoOutcome {
    undone,
    empty,      // the log holds nothing
    not_undone, // the kind is never undone (a copy, an erase, ...)
    changed,    // name is not as the operation left it: nothing changed
    failed,     // the system refused a step on name with err
};

struct UndoResult {
    UndoOutcome outcome = UndoOutcome::empty;
    UndoOp op;        // the operation looked at
    std::string name; // with changed and failed
    int err = 0;      // with failed
};

// True for the kinds an undo can reverse.
bool undo_reversible(UndoKind kind);

// The step of an entry now at to that came from from; false when nothing
// is at to (there is nothing to undo then).
bool undo_step_of(const std::string &from, const std::string &to, UndoStep &step);
// The step of an entry trash_entry moved.
UndoStep undo_trash_step(const TrashItem &left);

// Adds op as the newest operation, dropping the oldest beyond UNDO_DEPTH.
// A reversible operation without steps changed nothing and is not added.
void undo_record(UndoLog &log, UndoOp op);
// The same for an operation of one step (when something is at to).
void undo_record_one(UndoLog &log, UndoKind kind, const std::string &from, const std::string &to);

// The directories that making the absolute path (with its parents) would
// make, the outermost first: the parts of path that do not exist yet,
// without "." parts and with ".." taken back where it follows one of them.
std::vector<std::string> undo_missing_dirs(const std::string &path);
// Adds to op those of dirs that are directories now.
void undo_add_made_dirs(UndoOp &op, const std::vector<std::string> &dirs);

// Empty when op can be undone now, else the name that changed since: an
// entry no longer the one the operation left, a name it vacated that is
// taken again, a made directory that holds something.
std::string undo_changed_name(const UndoOp &op);

// Takes the newest operation off the log and undoes it when it can; one
// that cannot be undone is taken off too, so that the next undo reaches
// the one before it. The hook answers the questions of a restore from the
// trash that has to copy.
UndoResult undo_newest(UndoLog &log, OpHook &hook);
