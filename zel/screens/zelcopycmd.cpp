// The commands of the copy, move, link and erase keys: the target prompt,
// the questions of the whole run and the walk over the taken entries; the
// per-entry work is the engine's (zelcopy).
#include "zelcopycmd.h"

#include "console.h"
#include "dkstring.h"
#include "fatal.h"
#include "modal.h"
#include "platform.h"
#include "zelcolors.h"
#include "zelcopy.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zelhook.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelprompt.h"
#include "zelreport.h"
#include "zelsizes.h"
#include "zelundo.h"
#include "zeluti.h"
#include "zelview.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

CopyTargetPrompt copy_target_prompt = copy_target_path_prompt;

namespace {

const char *const MODE_NAMES[] = {"COPY", "MOVE", "SYMLINK"};

// What a command does with the list after one entry's step.
enum class AfterEntry { keep, drop, stop };

// Runs step on each entry the command takes, in list order, until a confirmed
// break or a step says stop; an entry the step drops is taken out of the list
// here (the caller packs the list afterwards).
template <class Fn> void each_taken_entry(bool one, Fn step)
{
    for (int i = 0; i < files_count; i++) {
        if (op_hook->cancel())
            break;
        FileEntry *e = files_list[i];
        if (!entry_taken(i, one))
            continue;
        AfterEntry next = step(e);
        if (next == AfterEntry::stop)
            break;
        if (next == AfterEntry::drop) {
            delete e;
            files_list[i] = nullptr;
        }
    }
}

void compute_totals(CopyState &state, bool one)
{
    state.total_bytes = selection_size(one);
    state.total_count = one ? 1 : 0;
    if (!one)
        for (int i = 0; i < files_count; i++)
            if (files_list[i]->_sel)
                state.total_count++;
    state.done_bytes = 0;
    if (state.total_bytes < 0) {
        state.no_totals = 1;
        state.total_bytes = 0;
    }
}

// The totals of a run over full paths, counted as the list counts its
// entries: a link takes nothing, a directory what its tree holds.
void paths_totals(CopyState &state, const std::vector<std::string> &paths)
{
    state.total_count = int(paths.size());
    state.total_bytes = 0;
    state.done_bytes = 0;
    for (const std::string &p : paths) {
        FileStatus st;
        if (plat_lstat(p.c_str(), st) != 0 || mode_is_link(st.mode))
            continue;
        double size = mode_is_dir(st.mode) ? dir_size(p.c_str()) : double(st.size);
        if (size < 0) {
            state.no_totals = 1;
            state.total_bytes = 0;
            return;
        }
        state.total_bytes += size;
    }
}

// One run of a copy, move or link command once its target is known.
struct CopyRun {
    int mode;
    std::string target; // canonical, ending in "/"
    CopyState state{};
    UndoOp undo{UndoKind::move, {}}; // the entries a move renamed
    bool across = false;             // a move copied, then removed
    bool copied = false;             // a copy wrote an entry
};

// The checks and the buffer before the first entry; false when the run
// ends before it.
bool begin_run(CopyRun &run)
{
    CopyState &state = run.state;
    bool link = run.mode == CM_LINK;
    state.no_free_check = opt.copy_free_space_check ? 0 : 1;
    state.over_mode = OM_ASK;
    state.abort = 0;

    if (!link && opt.copy_free_space_check && !state.no_totals) {
        double free_bytes;
        if (free_space_of(run.target.c_str(), free_bytes) && free_bytes < state.total_bytes &&
            !ask_space_for_run(run.target.c_str(), free_bytes, state.total_bytes))
            return false;
    }

    std::snprintf(state.title, sizeof state.title, "FILE OPERATION: %s", MODE_NAMES[run.mode]);
    if (!copy_buff_acquire()) {
        status_line1("Copy error: cannot allocate copy buffer :( ...", STATUS_ATTR);
        return false;
    }
    return true;
}

// What a move left, for undo: a rename keeps the entry's device and
// inode; a copy that removed the source leaves another file.
void note_move(CopyRun &run, const FileStatus &before, const char *src, const std::string &dst)
{
    UndoStep step;
    if (undo_step_of(src, dst, step) && step.dev == before.dev && step.ino == before.ino)
        run.undo.steps.push_back(step);
    else
        run.across = true;
}

CopyResult move_entry(CopyRun &run, const char *src, const std::string &dst, bool dir)
{
    FileStatus before;
    plat_lstat(src, before);
    CopyResult r = dir ? move_dir(src, dst.c_str(), run.state) : move_file(src, dst.c_str(), run.state);
    if (r == CR_OK)
        note_move(run, before, src, dst);
    return r;
}

// One entry of the run: src (a full path) goes into the target as name.
CopyResult run_entry(CopyRun &run, const char *src, const char *name, bool dir)
{
    std::string dst = run.target + name;
    CopyState &state = run.state;
    if (run.mode == CM_LINK)
        return link_entry(src, dst.c_str(), state);
    if (run.mode == CM_MOVE)
        return move_entry(run, src, dst, dir);
    CopyResult r = dir ? copy_dir(src, dst.c_str(), state) : copy_file(src, dst.c_str(), state);
    run.copied = run.copied || r == CR_OK;
    return r;
}

// The run in the undo log: a move within one file system can be undone;
// a copy and a move across file systems are there to say they cannot.
void record_undo(CopyRun &run)
{
    if (run.mode == CM_COPY && run.copied)
        undo_record(undo_log, UndoOp{UndoKind::copy, {}});
    if (run.mode != CM_MOVE)
        return;
    if (run.across)
        run.undo.kind = UndoKind::move_across;
    undo_record(undo_log, std::move(run.undo));
}

// What the run does after an entry's result; drop: the entry moved.
AfterEntry after_entry(const CopyRun &run, CopyResult r)
{
    if (r == CR_OK && run.mode == CM_MOVE)
        return AfterEntry::drop;
    if (r == CR_OK || r == CR_SKIPPED)
        return AfterEntry::keep;
    if (r == CR_ABORTED)
        return AfterEntry::stop;
    if (!ask_continue_run(run.target.c_str(), false, run.state.err))
        return AfterEntry::stop;
    return AfterEntry::keep;
}

// The buffer given back and the summary of the run.
void end_run(const CopyRun &run)
{
    copy_buff_release();
    status_line1("", STATUS_ATTR);
    std::string summary = run.state.title;
    // Only what was written: files kept at the overwrite question count
    // for the progress, not here.
    if (run.state.copied_bytes > 0)
        summary += " DONE: " + grouped_number(run.state.copied_bytes) + " bytes copied.";
    else
        summary += " DONE";
    status_line2(summary.c_str(), STATUS_ATTR);
}

// The last part of a full path, without the slashes that may end it.
std::string last_part(const std::string &path)
{
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return "";
    size_t slash = path.rfind('/', end);
    return path.substr(slash + 1, end - slash);
}

} // namespace

bool copy_target_path_prompt(const char *question, String &text)
{
    return path_prompt(question, text, true);
}

// ---------------------------------------------------------------------------
// The commands

void copy_move_files(bool one, int a_mode)
{
    DK_ASSERT_TEXT(a_mode == CM_COPY || a_mode == CM_MOVE || a_mode == CM_LINK,
                   "a_mode == CM_COPY || a_mode == CM_MOVE || a_mode == CM_LINK");
    DK_ASSERT_TEXT(!copy_buff, "!copy_buff");
    if (files_count <= 0)
        return;
    const char *mode_name = MODE_NAMES[a_mode];
    CopyRun run{a_mode, std::string()};
    bool link = a_mode == CM_LINK;
    op_hook->start();
    if (!link && opt.copy_calc_totals == 2)
        compute_totals(run.state, one);

    std::string question = mode_name;
    if (one) {
        question += " `";
        question += current_entry()->name_ext();
        question += "' to:";
    } else {
        question += " SELECTED FILES/DIRS to:";
    }
    String text = opt.last_target[a_mode];
    if (!copy_target_prompt(question.c_str(), text) || text.length() == 0)
        return;
    run.target = canonical_dir(text.c_text());
    // The options record keeps a target of limited length; a longer one is
    // used but not remembered, since a cut path names another directory.
    if (run.target.size() < LAST_TARGET_SIZE)
        std::snprintf(opt.last_target[a_mode], LAST_TARGET_SIZE, "%s", run.target.c_str());
    else
        opt.last_target[a_mode][0] = 0;

    if (!link && opt.copy_calc_totals == 1)
        compute_totals(run.state, one);
    if (!begin_run(run))
        return;

    each_taken_entry(one, [&](FileEntry *e) {
        std::string src = entry_full_name(e, 0);
        bool dir = e->_is_dir && !e->_is_link;
        return after_entry(run, run_entry(run, src.c_str(), e->name_ext(), dir));
    });
    record_undo(run);

    ui_hook_flush();
    // Packing counts the totals again; a copy changes the free space only.
    if (a_mode == CM_MOVE)
        pack_files_list();
    else
        update_totals();
    redraw_request = 2;
    end_run(run);
}

void copy_paths_into(const std::vector<std::string> &paths, int a_mode, const char *target,
                     std::vector<std::string> &moved)
{
    DK_ASSERT_TEXT(a_mode == CM_COPY || a_mode == CM_MOVE, "a_mode == CM_COPY || a_mode == CM_MOVE");
    DK_ASSERT_TEXT(!copy_buff, "!copy_buff");
    moved.clear();
    if (paths.empty())
        return;
    CopyRun run{a_mode, canonical_dir(target)};
    op_hook->start();
    if (opt.copy_calc_totals != 0)
        paths_totals(run.state, paths);
    if (!begin_run(run))
        return;

    for (const std::string &src : paths) {
        if (op_hook->cancel())
            break;
        FileStatus st;
        bool dir = plat_lstat(src.c_str(), st) == 0 && mode_is_dir(st.mode);
        AfterEntry next = after_entry(run, run_entry(run, src.c_str(), last_part(src).c_str(), dir));
        if (next == AfterEntry::drop)
            moved.push_back(src);
        if (next == AfterEntry::stop)
            break;
    }
    record_undo(run);

    ui_hook_flush();
    // Read before the summary, which the reading would clear.
    rescan_keep_selection(0);
    redraw_request = 2;
    end_run(run);
}

void erase_files(bool one)
{
    if (files_count <= 0)
        return;
    op_hook->start();
    double freed = 0;
    double *counter = opt.bytes_freed ? &freed : nullptr;
    double bytes = selection_size(one);
    std::string what = one ? entry_full_name(current_entry(), 0) : "SELECTED FILES/DIRS";
    if (!ask_erase(bytes, what.c_str()))
        return;

    each_taken_entry(one, [&](FileEntry *e) {
        std::string path = entry_full_name(e, 0);
        int err = 0;
        CopyResult r = e->_is_dir && !e->_is_link ? erase_tree(path.c_str(), counter, *op_hook, &err)
                                                  : erase_file(path.c_str(), counter, &err);
        if (r == CR_OK || r == CR_SKIPPED)
            return AfterEntry::drop;
        if (r == CR_ABORTED)
            return AfterEntry::stop;
        if (!ask_continue_run(path.c_str(), true, err))
            return AfterEntry::stop;
        return AfterEntry::keep;
    });
    // In the log only to say, when it is the newest, that it is not undone.
    undo_record(undo_log, UndoOp{UndoKind::erase, {}});

    pack_files_list();
    redraw_request = 2;
    status_line1("", STATUS_ATTR);
    if (counter) {
        std::string done = "ERASE DONE: " + grouped_number(freed) + " bytes freed.";
        status_line2(done.c_str(), STATUS_ATTR);
    } else {
        status_line2("ERASE DONE", STATUS_ATTR);
    }
}
