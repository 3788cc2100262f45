// The commands of the copy, move, link and erase keys: the target prompt,
// the questions of the whole run and the walk over the taken entries; the
// per-entry work is the engine's (zelcopy).
#include "console.h"
#include "dkstring.h"
#include "fatal.h"
#include "modal.h"
#include "zelcolors.h"
#include "zelcopy.h"
#include "zeldir.h"
#include "zelhook.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelprompt.h"
#include "zelreport.h"
#include "zeluti.h"
#include "zelview.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

} // namespace

bool copy_target_path_prompt(const char *question, String &text)
{
    return path_prompt(question, text, true);
}

// ---------------------------------------------------------------------------
// The command

void copy_move_files(bool one, int a_mode)
{
    DK_ASSERT_TEXT(a_mode == CM_COPY || a_mode == CM_MOVE || a_mode == CM_LINK,
                   "a_mode == CM_COPY || a_mode == CM_MOVE || a_mode == CM_LINK");
    DK_ASSERT_TEXT(!copy_buff, "!copy_buff");
    if (files_count <= 0)
        return;
    const char *mode_name = MODE_NAMES[a_mode];
    CopyState state{};
    bool link = a_mode == CM_LINK;
    op_hook->start();
    if (!link && opt.copy_calc_totals == 2)
        compute_totals(state, one);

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
    std::string target = canonical_dir(text.c_text());
    // The options record keeps a target of limited length; a longer one is
    // used but not remembered, since a cut path names another directory.
    if (target.size() < LAST_TARGET_SIZE)
        std::snprintf(opt.last_target[a_mode], LAST_TARGET_SIZE, "%s", target.c_str());
    else
        opt.last_target[a_mode][0] = 0;

    if (!link && opt.copy_calc_totals == 1)
        compute_totals(state, one);
    state.no_free_check = opt.copy_free_space_check ? 0 : 1;
    state.over_mode = OM_ASK;
    state.abort = 0;

    if (!link && opt.copy_free_space_check && !state.no_totals) {
        double free_bytes;
        if (free_space_of(target.c_str(), free_bytes) && free_bytes < state.total_bytes &&
            !ask_space_for_run(target.c_str(), free_bytes, state.total_bytes))
            return;
    }

    std::snprintf(state.title, sizeof state.title, "FILE OPERATION: %s", mode_name);
    if (!copy_buff_acquire()) {
        status_line1("Copy error: cannot allocate copy buffer :( ...", STATUS_ATTR);
        return;
    }

    each_taken_entry(one, [&](FileEntry *e) {
        std::string src = entry_full_name(e, 0);
        std::string dst = target + e->name_ext();
        bool dir = e->_is_dir && !e->_is_link;
        CopyResult r;
        if (link)
            r = link_entry(src.c_str(), dst.c_str(), state);
        else if (a_mode == CM_MOVE)
            r = dir ? move_dir(src.c_str(), dst.c_str(), state) : move_file(src.c_str(), dst.c_str(), state);
        else
            r = dir ? copy_dir(src.c_str(), dst.c_str(), state) : copy_file(src.c_str(), dst.c_str(), state);
        if (r == CR_OK && a_mode == CM_MOVE)
            return AfterEntry::drop;
        if (r == CR_OK || r == CR_SKIPPED)
            return AfterEntry::keep;
        if (r == CR_ABORTED)
            return AfterEntry::stop;
        if (!ask_continue_run(target.c_str(), false, state.err))
            return AfterEntry::stop;
        return AfterEntry::keep;
    });

    ui_hook_flush();
    // Packing counts the totals again; a copy changes the free space only.
    if (a_mode == CM_MOVE)
        pack_files_list();
    else
        update_totals();
    redraw_request = 2;
    copy_buff_release();
    status_line1("", STATUS_ATTR);
    std::string summary = state.title;
    // Only what was written: files kept at the overwrite question count
    // for the progress, not here.
    if (state.copied_bytes > 0)
        summary += " DONE: " + grouped_number(state.copied_bytes) + " bytes copied.";
    else
        summary += " DONE";
    status_line2(summary.c_str(), STATUS_ATTR);
}

void erase_files(bool one)
{
    if (files_count <= 0)
        return;
    op_hook->start();
    double freed = 0;
    double *counter = opt.bytes_freed ? &freed : nullptr;
    double bytes = selection_size(one);
    std::string count = bytes < 0 ? std::string("( NO INFO! )") : grouped_number(bytes);
    alert_beep();
    std::string question =
        "ERASE: " + count + " bytes in: ( ENTER to confirm, other key to cancel )";
    status_line1(question.c_str(), STATUS_ATTR);
    if (one)
        status_line2(entry_full_name(current_entry(), 0), STATUS_ATTR);
    else
        status_line2("SELECTED FILES/DIRS", STATUS_ATTR);
    int key = modal_read_key();
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    if (key != KC_ENTER)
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
