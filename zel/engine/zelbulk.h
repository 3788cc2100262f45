// Bulk rename: the names of some entries, one a line, edited as a text and
// turned into renames. The plan is pure (an existence test is all it asks
// of the file system), so its order and its refusals are tested without
// files; carrying it out never replaces a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Why a line of the edited text gave no rename.
enum class BulkWhy {
    invalid,   // empty, ".", "..", or holding "/" or a zero byte
    exists,    // a name that is there and stays there
    twice,     // the same new name on two lines (both fail)
    system,    // the rename itself failed: err says why
};

struct BulkFailure {
    int line = 0;          // 0-based, as the names were given
    BulkWhy why = BulkWhy::invalid;
    int err = 0;           // with BulkWhy::system
    // Where the file is when a swap could not finish and could not put it
    // back either (a temporary name); empty when it kept its old name.
    std::string left_at;
};

// How a step takes part in giving its line the new name.
enum class BulkStepKind {
    direct,      // old name to new name
    to_temp,     // old name to a temporary name, to open a cycle
    from_temp,   // the temporary name to the new name, closing it
};

struct BulkStep {
    std::string from, to;
    int line = 0;
    BulkStepKind kind = BulkStepKind::direct;
};

struct BulkPlan {
    // Per line: the old path as given and the new path (the old one's
    // directory with the edited name).
    std::vector<std::string> from, to;
    std::vector<BulkStep> steps;       // in the order they must happen
    std::vector<BulkFailure> failed;   // in line order
};

// True when the path is taken by anything (a dangling link included).
using BulkTaken = std::function<bool(const std::string &path)>;

// The text handed to the editor: each name on a line of its own. -1 when
// every name fits on a line, else the index of the first that holds a line
// feed (the text is then left empty).
int bulk_names_text(const std::vector<std::string> &names, std::string &text);
// The lines of an edited text: split at line feeds, the last one's line
// feed optional (an empty text has no line).
std::vector<std::string> bulk_lines(const std::string &text);

// old holds the entries' names as listed (a directory part allowed), names
// the edited last parts, one for each (the caller checks the counts). A
// line that changes nothing is left out. A cycle of names (a to b, b to a)
// goes through a free temporary name in the directory of its first line.
BulkPlan plan_bulk_rename(const std::vector<std::string> &old, const std::vector<std::string> &names,
                          const BulkTaken &taken);

// What one line's rename left, for undoing it: the file that now bears to
// (device and inode as lstat sees it after the rename).
struct BulkRenamed {
    std::string from, to;
    uint64_t dev = 0, ino = 0;
};

struct BulkResult {
    int renamed = 0;
    std::vector<BulkFailure> failed;   // the plan's, then those met on the way
    std::vector<BulkRenamed> done;
};

// The plan's steps in order. A step of a line whose earlier step failed is
// left out; a cycle that cannot close puts the file back under its old name
// where it can.
BulkResult carry_out_bulk_rename(const BulkPlan &plan);
