// Copy, move and symlink engine, overwrite decision and questions, erase.
//
// Every file-system call goes through the platform layer. Paths are built as
// std::string so that deep trees never hit a fixed buffer; texts shown to the
// user go through the status lines, which keep control bytes harmless.
#include "zelcopy.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "dkuti.h"
#include "fatal.h"
#include "menus.h"
#include "modal.h"
#include "platform.h"
#include "scroll.h"
#include "zel.h"
#include "zeldir.h"
#include "zelopt.h"
#include "zeluti.h"
#include "zelview.h"

char *copy_buff = nullptr;

CopyTargetPrompt copy_target_prompt = copy_target_path_prompt;
double copy_poll_interval = 1.0 / 30;

namespace {

constexpr int STATUS_ATTR = 15;
constexpr int PROGRESS_ATTR = 11;

const char *const OVERWRITE_ROWS =
    "Y Yes,N No,A Always overwrite,V Never overwrite,I If newer (MODIFY),"
    "W Always if newer (MODIFY),  Abort (ESC)";
// The free-space question of the whole run and the create-directory
// question share their rows.
const char *const CONTINUE_ANYWAY_ROWS = "C Continue anyway,  Abort (ESC)";
const char *const FILE_SPACE_ROWS =
    "C Continue anyway,S Skip file,N No free space check,  Abort (ESC)";
const char *const RUN_ERROR_ROWS = "C Continue operation,  Abort (ESC)";
const char *const ENTRY_ERROR_ROWS = "T Try again,S Skip/continue,  Abort (ESC)";
const char *const SPACE_TITLE = "Error prompt";
const char *const ERASE_ERROR_TITLE = "Erase error";
const char *const SPACE_TEXT = "Insufficient disk space! Free: %.0f, Required: %.0f";

const char *const MODE_NAMES[] = {"COPY", "MOVE", "SYMLINK"};

// The key check is what sends the screen to the terminal (the console
// flushes before it looks for a key). Checking before every block and every
// small file would let the progress output dominate a copy; so the keyboard
// is looked at no more than about 30 times a second. The screen contents
// stay exact, only the sending is limited.
std::chrono::steady_clock::time_point last_poll;
bool poll_started = false;

void poll_reset() { poll_started = false; }

bool poll_break()
{
    auto now = std::chrono::steady_clock::now();
    if (poll_started && std::chrono::duration<double>(now - last_poll).count() < copy_poll_interval)
        return false;
    poll_started = true;
    last_poll = now;
    return esc_break();
}

std::string join_path(const std::string &dir, const char *name)
{
    std::string p = dir;
    if (p.empty() || p.back() != '/')
        p += '/';
    return p + name;
}

std::string strip_slash(const char *path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// "a/b/c" gives "a/b/", "/c" gives "/", "c" gives ".".
std::string parent_dir(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return path.substr(0, slash + 1);
}

std::string grouped(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    group_digits(buf);
    return buf;
}

bool exists_lstat(const char *path, FileStatus &st) { return plat_lstat(path, st) == 0; }

bool is_real_dir(const FileStatus &st) { return mode_is_dir(st.mode); }

// A failing call leaves its errno for status_error; cleanup calls made after
// it must not overwrite that.
struct KeepError {
    int err = plat_last_error();
    ~KeepError() { plat_set_error(err); }
};

// The canonical form of a directory, ending in "/".
std::string canonical_dir(const char *path)
{
    std::string out;
    if (plat_canonical_path(path, out) != 0)
        out = path;
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
}

// True when the directory that will hold dst is src itself or lies below it:
// copying or moving there would recurse into its own output.
bool dir_into_itself(const char *src, const char *dst)
{
    std::string s = canonical_dir(src);
    std::string d = canonical_dir(parent_dir(strip_slash(dst)).c_str());
    if (d.compare(0, s.size(), s) == 0)
        return true;
    // A bind mount shows src under another name that no text comparison
    // sees: look for src itself among the existing ancestors of the target.
    FileStatus sst;
    if (plat_stat(src, sst) != 0)
        return false;
    for (std::string p = strip_slash(d.c_str());; p = strip_slash(parent_dir(p).c_str())) {
        FileStatus st;
        if (plat_stat(p.c_str(), st) == 0 && st.dev == sst.dev && st.ino == sst.ino)
            return true;
        if (p == "/" || p == ".")
            return false;
    }
}

// The attributes of src as they were before it was read (reading moves the
// access time) onto dst.
void preserve_from(const FileStatus &st, const char *src, const char *dst)
{
    KeepError keep;
    bool link = mode_is_link(st.mode);
    // Owner first: a change of owner clears the set-id bits that the mode
    // below puts back.
    if (opt.copy_keep_mode)
        plat_lchown(dst, st.uid, st.gid);
    if (!link) {
        plat_chmod(dst, st.mode & MODE_PERM);
        plat_copy_stored_flags(src, dst);
    }
    plat_set_times(dst, st, link);
}

// The error question of a failing step: the path, the system's text, the menu.
int ask_error(const char *path, const char *title, const char *rows)
{
    int err = plat_last_error();
    status_line1(path, STATUS_ATTR);
    plat_set_error(err);
    status_error();
    return choice_menu(title, rows);
}

void show_title(const CopyState &state)
{
    con_put_at(1, con_max_y(), state.title, STATUS_ATTR);
}

// Copies the bytes of an open source into an open target in blocks of
// COPY_BUFF_SIZE; the file's own progress figure follows every block.
// Answers the bytes copied; `aborted` is set when the user stopped it.
double copy_blocks(int in, int out, double size, CopyState &state, bool &aborted, bool &failed)
{
    double copied = 0;
    for (;;) {
        if (poll_break()) {
            aborted = true;
            state.abort = 1;
            break;
        }
        int64_t n = plat_copy_chunk(in, out, copy_buff, COPY_BUFF_SIZE);
        if (n < 0) {
            failed = true;
            break;
        }
        copied += double(n);
        copy_progress(copied, size, state);
        // A short count is only the end when the expected size is reached;
        // the kernel copy may also stop early in the middle of a file.
        if (n == 0 || (uint64_t(n) < COPY_BUFF_SIZE && copied >= size))
            break;
    }
    return copied;
}

// The target being written by copy_regular, empty between files.
String partial_target;

// The steps after the overwrite question: the target does not exist any more
// (or could not be removed, which shows up when it is created).
int copy_regular(const char *src, const char *dst, const FileStatus &sst, CopyState &state)
{
    double size = double(sst.size);
    int in = plat_open_read(src);
    if (in < 0)
        return CR_ERROR;
    int out = plat_open_write_new(dst, 0600);
    if (out < 0) {
        KeepError keep;
        plat_close(in);
        return CR_ERROR;
    }
    partial_target.assign(dst);
    bool aborted = false, failed = false;
    double copied = copy_blocks(in, out, size, state, aborted, failed);
    partial_target.assign("");
    int err = failed ? plat_last_error() : 0;
    plat_close(in);
    if (plat_close(out) != 0 && !err) {
        err = plat_last_error();
        failed = true;
    }
    // A source that shrank meanwhile is a failed copy too; one that grew is
    // copied as far as it reached.
    if (aborted || failed || copied < size) {
        if (!err && !aborted)
            err = EIO;
        plat_unlink(dst);
        plat_set_error(err);
        return aborted ? CR_ABORTED : CR_ERROR;
    }
    preserve_from(sst, src, dst);
    state.done_bytes += size;
    copy_progress(1, 1, state);
    return CR_OK;
}

// Links are copied as links, FIFOs recreated; other special files are never
// opened (a device would be read forever).
int copy_special(const char *src, const char *dst, const FileStatus &sst)
{
    if (mode_is_link(sst.mode)) {
        std::string target;
        if (plat_readlink(src, target) != 0 || plat_symlink(target.c_str(), dst) != 0)
            return CR_ERROR;
        preserve_from(sst, src, dst);
        return CR_OK;
    }
    if (mode_is_fifo(sst.mode)) {
        if (plat_mkfifo(dst, sst.mode & 0777) != 0)
            return CR_ERROR;
        preserve_from(sst, src, dst);
        return CR_OK;
    }
    plat_set_error(ENOTSUP);
    return CR_ERROR;
}

// The per-file free-space question; CR_OK means go on and copy.
int check_file_space(const char *dst, double size, CopyState &state)
{
    if (state.no_free_check || state.no_totals)
        return CR_OK;
    double free_bytes = free_space_of(dst);
    if (free_bytes >= size)
        return CR_OK;
    alert_beep();
    char msg[160];
    std::snprintf(msg, sizeof msg, SPACE_TEXT, free_bytes, size);
    status_line1(msg, STATUS_ATTR);
    status_line2(dst, STATUS_ATTR);
    switch (choice_menu(SPACE_TITLE, FILE_SPACE_ROWS)) {
    case 'C':
        return CR_OK;
    case 'N':
        state.no_free_check = 1;
        return CR_OK;
    case 'S':
        return CR_SKIPPED;
    default:
        state.abort = 1;
        return CR_ABORTED;
    }
}

// copy_dir with a report of whether anything inside was left behind
// (skipped or failed and skipped), so that a move keeps such a source.
int copy_dir_tree(const char *src, const char *dst, CopyState &state, bool &incomplete)
{
    plat_set_error(0);
    if (poll_break()) {
        state.abort = 1;
        return CR_ABORTED;
    }
    if (!paths_differ(src, dst))
        return CR_SKIPPED;
    FileStatus sst;
    if (!exists_lstat(src, sst))
        return CR_ERROR;
    if (!is_real_dir(sst)) {
        plat_set_error(ENOTDIR);
        return CR_ERROR;
    }
    if (dir_into_itself(src, dst)) {
        plat_set_error(EINVAL);
        return CR_ERROR;
    }
    int made_err = make_path(dst, 0755);
    if (made_err != 0 && ask_error(dst, "Create dir error", CONTINUE_ANYWAY_ROWS) != 'C') {
        state.abort = 1;
        return CR_ABORTED;
    }
    PlatDir *dir = plat_open_dir(src);
    if (!dir)
        return CR_ERROR;
    std::vector<std::string> names;
    while (const char *name = plat_read_dir(dir))
        names.emplace_back(name);
    plat_close_dir(dir);

    for (const std::string &name : names) {
        std::string s = join_path(src, name.c_str());
        std::string d = join_path(dst, name.c_str());
        for (;;) {
            FileStatus est;
            int r;
            if (exists_lstat(s.c_str(), est) && is_real_dir(est))
                r = copy_dir_tree(s.c_str(), d.c_str(), state, incomplete);
            else
                r = copy_file(s.c_str(), d.c_str(), state);
            if (r == CR_OK)
                break;
            if (r == CR_SKIPPED) {
                incomplete = true;
                break;
            }
            if (r == CR_ABORTED)
                return CR_ABORTED;
            int answer = ask_error(d.c_str(), "Copy/Move/SymLink error", ENTRY_ERROR_ROWS);
            if (answer == 'T')
                continue;
            if (answer == 'S') {
                incomplete = true;
                break;
            }
            state.abort = 1;
            return CR_ABORTED;
        }
    }
    // Going on without the target directory copies nothing into it: even an
    // empty source is not copied then, and whatever is in the way (a file of
    // that name) keeps its attributes.
    if (made_err != 0) {
        plat_set_error(made_err);
        return CR_ERROR;
    }
    // The source vanished while it was copied: its status is gone too.
    FileStatus now;
    if (plat_lstat(src, now) != 0)
        return CR_ERROR;
    preserve_from(sst, src, dst);
    return CR_OK;
}

// The overwrite question for a target that replaces an old one whole (a
// link, a rename): the source itself is skipped and a directory in the way
// is an error (EISDIR). CR_OK, with there telling whether an old target is
// to be replaced, when the step may go on.
int take_target(const char *src, const char *dst, CopyState &state, bool &there)
{
    there = false;
    if (!ask_overwrite(src, dst, state))
        return state.abort ? CR_ABORTED : CR_SKIPPED;
    FileStatus dst_st;
    there = exists_lstat(dst, dst_st);
    if (!there)
        return CR_OK;
    if (!paths_differ(src, dst))
        return CR_SKIPPED;
    if (is_real_dir(dst_st)) {
        plat_set_error(EISDIR);
        return CR_ERROR;
    }
    return CR_OK;
}

// A symbolic link named dst pointing at src (an absolute path).
int link_entry(const char *src, const char *dst, CopyState &state)
{
    plat_set_error(0);
    bool there;
    int r = take_target(src, dst, state, there);
    if (r != CR_OK)
        return r;
    if (there && erase_file(dst, nullptr) != 0)
        return CR_ERROR;
    return plat_symlink(src, dst) == 0 ? CR_OK : CR_ERROR;
}

bool entry_taken(int i, bool one)
{
    FileEntry *e = files_list[i];
    return one ? i == file_list_index.pos : e->_sel != 0;
}

// What a command does with the list after one entry's step.
enum class AfterEntry { keep, drop, stop };

// Runs step on each entry the command takes, in list order, until a confirmed
// break or a step says stop; an entry the step drops is taken out of the list
// here (the caller packs the list afterwards).
template <class Step> void each_taken_entry(bool one, Step step)
{
    for (int i = 0; i < files_count; i++) {
        if (poll_break())
            break;
        FileEntry *e = files_list[i];
        if (!e || !entry_taken(i, one))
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

bool any_selected()
{
    for (int i = 0; i < files_count; i++)
        if (files_list[i] && files_list[i]->_sel)
            return true;
    return false;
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

bool copy_buff_acquire()
{
    if (copy_buff)
        return false;
    copy_buff = static_cast<char *>(std::malloc(COPY_BUFF_SIZE));
    return copy_buff != nullptr;
}

void copy_buff_release()
{
    std::free(copy_buff);
    copy_buff = nullptr;
}

bool copy_target_path_prompt(const char *question, char *text, int size)
{
    String s = text;
    bool ok = path_prompt(question, s, true);
    std::snprintf(text, size_t(size), "%s", s.c_text());
    return ok;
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
    poll_reset();
    if (!link && opt.copy_calc_totals == 2)
        compute_totals(state, one);

    std::string question = mode_name;
    if (one) {
        question += " `";
        question += files_list[file_list_index.pos]->_name_ext;
        question += "' to:";
    } else {
        question += " SELECTED FILES/DIRS to:";
    }
    char text[LAST_TARGET_SIZE * 2];
    std::snprintf(text, sizeof text, "%s", opt.last_target[a_mode]);
    if (!copy_target_prompt(question.c_str(), text, int(sizeof text)) || !text[0])
        return;
    std::string target = canonical_dir(text);
    std::snprintf(opt.last_target[a_mode], LAST_TARGET_SIZE, "%s", target.c_str());

    if (!link && opt.copy_calc_totals == 1)
        compute_totals(state, one);
    state.no_free_check = opt.copy_free_space_check ? 0 : 1;
    state.over_mode = OM_ASK;
    state.abort = 0;

    if (!link && opt.copy_free_space_check && !state.no_totals) {
        double free_bytes = free_space_of(target.c_str());
        if (free_bytes < state.total_bytes) {
            alert_beep();
            char msg[160];
            std::snprintf(msg, sizeof msg, SPACE_TEXT, free_bytes, state.total_bytes);
            status_line1(msg, STATUS_ATTR);
            status_line2(target.c_str(), STATUS_ATTR);
            if (choice_menu(SPACE_TITLE, CONTINUE_ANYWAY_ROWS) != 'C')
                return;
        }
    }

    std::snprintf(state.title, sizeof state.title, "FILE OPERATION: %s", mode_name);
    if (!copy_buff_acquire()) {
        status_line1("Copy error: cannot allocate copy buffer :( ...", STATUS_ATTR);
        return;
    }

    each_taken_entry(one, [&](FileEntry *e) {
        std::string src = entry_full_name(e, 0);
        std::string dst = target + e->_name_ext;
        bool dir = e->_is_dir && !e->_is_link;
        int r;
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
        if (ask_error(target.c_str(), "Copy/Move error", RUN_ERROR_ROWS) != 'C')
            return AfterEntry::stop;
        return AfterEntry::keep;
    });

    if (a_mode == CM_MOVE)
        pack_files_list();
    update_totals();
    redraw_request = 2;
    copy_buff_release();
    status_line1("", STATUS_ATTR);
    std::string summary = state.title;
    if (state.done_bytes > 0)
        summary += " DONE: " + grouped(state.done_bytes) + " bytes copied.";
    else
        summary += " DONE";
    status_line2(summary.c_str(), STATUS_ATTR);
}

// ---------------------------------------------------------------------------
// Per-entry steps

int copy_file(const char *src, const char *dst, CopyState &state)
{
    plat_set_error(0);
    FileStatus sst;
    if (!exists_lstat(src, sst))
        return CR_ERROR;
    double size = mode_is_reg(sst.mode) ? double(sst.size) : 0;
    if (!ask_overwrite(src, dst, state)) {
        state.done_bytes += size;
        return state.abort ? CR_ABORTED : CR_SKIPPED;
    }
    FileStatus dst_st;
    bool replace = exists_lstat(dst, dst_st);
    if (replace && !paths_differ(src, dst))
        return CR_SKIPPED;
    std::string shown = std::string("COPY TO: ") + dst;
    char line[1024];
    ellipsize(shown.size() < sizeof line ? shown.c_str() : dst, line, con_max_x() - 10);
    status_line1(line, STATUS_ATTR);
    show_title(state);
    // The free-space question comes before the old target goes: Skip and
    // Abort there must leave it in place.
    if (mode_is_reg(sst.mode)) {
        int space = check_file_space(dst, size, state);
        if (space != CR_OK)
            return space;
    }
    // A directory in the way is never removed to make room for a file.
    if (replace && !is_real_dir(dst_st))
        erase_file(dst, nullptr);
    if (!mode_is_reg(sst.mode))
        return copy_special(src, dst, sst);
    return copy_regular(src, dst, sst, state);
}

namespace {

// A move that no rename can do: the copy, then the source goes.
int copy_and_remove(const char *src, const char *dst, CopyState &state)
{
    status_line2("MOVING FILE", STATUS_ATTR);
    int r = copy_file(src, dst, state);
    if (r == CR_SKIPPED)
        return CR_SKIPPED;
    if (r != CR_OK)
        return CR_ERROR;
    return erase_file(src, nullptr) == 0 ? CR_OK : CR_ERROR;
}

} // namespace

int move_file(const char *src, const char *dst, CopyState &state)
{
    plat_set_error(0);
    if (!drives_differ(src, dst)) {
        bool there;
        int taken = take_target(src, dst, state, there);
        if (taken != CR_OK)
            return taken;
        // The rename replaces an old target in one step; removing it first
        // would lose it whenever the rename then fails (a source directory
        // that may not be changed, for one).
        int err = plat_rename(src, dst);
        if (err == 0)
            return CR_OK;
        if (err != EXDEV)
            return CR_ERROR;
        // Two mounts of one file system: the copy below replaces the target
        // the user has already agreed to, without asking again.
        int mode = state.over_mode;
        state.over_mode = OM_ALWAYS;
        int r = copy_and_remove(src, dst, state);
        state.over_mode = mode;
        return r;
    }
    return copy_and_remove(src, dst, state);
}

int copy_dir(const char *src, const char *dst, CopyState &state)
{
    bool incomplete = false;
    return copy_dir_tree(src, dst, state, incomplete);
}

int move_dir(const char *src, const char *dst, CopyState &state)
{
    plat_set_error(0);
    if (!paths_differ(src, dst))
        return CR_SKIPPED;
    FileStatus sst;
    if (!exists_lstat(src, sst))
        return CR_ERROR;
    if (dir_into_itself(src, dst)) {
        plat_set_error(EINVAL);
        return CR_ERROR;
    }
    if (!drives_differ(src, dst)) {
        int err = plat_rename(src, dst);
        if (err == 0)
            return CR_OK;
        if (err != EXDEV)
            return CR_ERROR;
    }
    bool incomplete = false;
    int r = copy_dir_tree(src, dst, state, incomplete);
    if (r != CR_OK)
        return CR_ERROR;
    // Something inside was skipped: the source tree stays whole, so nothing
    // the user chose to keep is lost; the entry counts as skipped.
    if (incomplete)
        return CR_SKIPPED;
    return erase_tree(src, nullptr) == 0 ? CR_OK : CR_ERROR;
}

int preserve_attrs(const char *src, const char *dst)
{
    FileStatus st;
    if (plat_lstat(src, st) != 0)
        return 1;
    preserve_from(st, src, dst);
    return 0;
}

bool paths_differ(const char *a, const char *b)
{
    std::string ca, cb;
    if (plat_canonical_path(a, ca) == 0 && plat_canonical_path(b, cb) == 0 && ca == cb)
        return false;
    FileStatus sa, sb;
    if (plat_stat(a, sa) == 0 && plat_stat(b, sb) == 0 && sa.dev == sb.dev && sa.ino == sb.ino)
        return false;
    return true;
}

bool drives_differ(const char *a, const char *b)
{
    FileStatus sa, sb;
    if (plat_lstat(a, sa) != 0)
        return false;
    // The nearest existing ancestor holds what will be created there.
    std::string dir = parent_dir(strip_slash(b));
    while (plat_stat(dir.c_str(), sb) != 0) {
        if (dir == "/" || dir == ".")
            return false;
        dir = parent_dir(strip_slash(dir.c_str()));
    }
    return sa.dev != sb.dev;
}

double free_space_of(const char *path)
{
    std::string p = path;
    char dir[4096];
    if (p.size() >= sizeof dir)
        return 0;
    path_dir(p.c_str(), dir);
    FsFigures fs;
    if (plat_fs_figures(dir[0] ? dir : ".", fs) != 0)
        return 0;
    return double(fs.avail_bytes());
}

void copy_progress(double file_done, double file_size, CopyState &state)
{
    DK_ASSERT_TEXT(file_done >= 0 && file_size >= 0, "file_done >= 0 && file_size >= 0");
    double total = state.total_bytes < 1 ? 1 : state.total_bytes;
    double size = file_size < 1 ? 1 : file_size;
    double overall = (file_done + state.done_bytes) * 100 / total;
    char text[64];
    if (file_done == size)
        std::snprintf(text, sizeof text, "     %%%5.1f", overall);
    else
        std::snprintf(text, sizeof text, "%5.1f%%%5.1f", file_done * 100 / size, overall);
    con_put_at(con_max_x() - 12, con_max_y(), text, PROGRESS_ATTR);
}

// ---------------------------------------------------------------------------
// Overwrite decision and questions

bool ask_overwrite(const char *src, const char *dst, CopyState &state)
{
    FileStatus d;
    if (plat_lstat(dst, d) != 0)
        return true;
    if (state.over_mode == OM_NEVER)
        return false;
    if (state.over_mode == OM_ALWAYS)
        return true;
    FileStatus s;
    if (plat_lstat(src, s) != 0)
        s = FileStatus{};
    bool newer = uint64_t(s.mtime) > uint64_t(d.mtime);
    if (state.over_mode == OM_IF_NEWER && newer)
        return true;

    char time_mark = s.mtime == d.mtime ? '*' : ' ';
    char size_mark = s.size == d.size ? '*' : ' ';
    const struct {
        const char *label;
        const FileStatus &st;
        const char *path;
    } sides[] = {{"SRC", s, src}, {"DST", d, dst}};
    for (int i = 0; i < 2; i++) {
        char when[32];
        short_time_text(time_t(sides[i].st.mtime), when);
        std::string size = grouped(double(sides[i].st.size));
        std::string line(std::strlen(sides[i].path) + 80, '\0');
        std::snprintf(line.data(), line.size(), "%s: %s%c %11s%c %s", sides[i].label, when,
                      time_mark, size.c_str(), size_mark, sides[i].path);
        line.resize(std::strlen(line.c_str()));
        if (i == 0)
            status_line1(line.c_str(), STATUS_ATTR);
        else
            status_line2(line.c_str(), STATUS_ATTR);
    }
    alert_beep();
    int answer = choice_menu("Overwrite", OVERWRITE_ROWS);
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    switch (answer) {
    case 'Y':
        return true;
    case 'N':
        return false;
    case 'A':
        state.over_mode = OM_ALWAYS;
        return true;
    case 'V':
        state.over_mode = OM_NEVER;
        return false;
    case 'I':
        return newer;
    case 'W':
        state.over_mode = OM_IF_NEWER;
        return false;
    default:
        state.abort = 1;
        return false;
    }
}

int choice_menu(const char *title, const char *rows)
{
    int rows_count = 1;
    for (const char *p = rows; *p; p++)
        rows_count += *p == ',';
    int chosen = app_pick_text(title, rows, con_max_y() - rows_count - 5);
    if (chosen < 0)
        return 27;
    int key = menu_look.exit_key;
    if (key >= 'a' && key <= 'z')
        key -= 'a' - 'A';
    return key;
}

// ---------------------------------------------------------------------------
// Erase

namespace {

// Clears read-only, hidden and system before a removal. A link is never
// touched (the change would reach its target), and neither is a file with
// other names, whose attributes would change for the names that stay.
void clear_for_erase(const char *path, const FileStatus &st)
{
    if (mode_is_link(st.mode) || (!mode_is_dir(st.mode) && st.nlink > 1))
        return;
    unsigned attrs = 0;
    if (plat_get_attrs(path, attrs) != 0)
        return;
    unsigned cleared = attrs & ~(ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM);
    if (cleared != attrs)
        plat_set_attrs(path, cleared);
}

} // namespace

int erase_file(const char *path, double *counter)
{
    plat_set_error(0);
    FileStatus st;
    if (plat_lstat(path, st) != 0)
        return 1;
    clear_for_erase(path, st);
    double size = mode_is_reg(st.mode) ? double(st.size) : 0;
    if (plat_unlink(path) != 0)
        return 1;
    if (counter)
        *counter += size;
    return 0;
}

int erase_tree(const char *path, double *counter)
{
    plat_set_error(0);
    if (poll_break())
        return CR_ABORTED;
    std::string dir_path = strip_slash(path);
    FileStatus st;
    if (plat_lstat(dir_path.c_str(), st) != 0)
        return 1;
    // Never descend through a link: the link itself is what goes.
    if (!mode_is_dir(st.mode))
        return erase_file(dir_path.c_str(), counter);
    clear_for_erase(dir_path.c_str(), st);
    PlatDir *dir = plat_open_dir(dir_path.c_str());
    if (!dir)
        return 1;
    std::vector<std::string> names;
    while (const char *name = plat_read_dir(dir))
        names.emplace_back(name);
    plat_close_dir(dir);

    for (const std::string &name : names) {
        std::string p = join_path(dir_path, name.c_str());
        for (;;) {
            status_line1(p.c_str(), STATUS_ATTR);
            FileStatus est;
            int r;
            if (plat_lstat(p.c_str(), est) == 0 && mode_is_dir(est.mode))
                r = erase_tree(p.c_str(), counter);
            else
                r = erase_file(p.c_str(), counter);
            if (r == 0 || r == CR_SKIPPED)
                break;
            if (r == CR_ABORTED)
                return CR_ABORTED;
            int answer = ask_error(p.c_str(), ERASE_ERROR_TITLE, ENTRY_ERROR_ROWS);
            if (answer == 'T')
                continue;
            if (answer == 'S')
                break;
            return CR_ABORTED;
        }
    }
    if (counter) {
        std::string freed = "ERASE: " + grouped(*counter) + " bytes freed.";
        status_line2(freed.c_str(), STATUS_ATTR);
    }
    status_line1(dir_path.c_str(), STATUS_ATTR);
    return plat_rmdir(dir_path.c_str()) == 0 ? 0 : 1;
}

void erase_files(bool one)
{
    if (files_count <= 0)
        return;
    poll_reset();
    double freed = 0;
    double *counter = opt.bytes_freed ? &freed : nullptr;
    double bytes = selection_size(one);
    std::string count = bytes < 0 ? std::string("( NO INFO! )") : grouped(bytes);
    alert_beep();
    std::string question =
        "ERASE: " + count + " bytes in: ( ENTER to confirm, other key to cancel )";
    status_line1(question.c_str(), STATUS_ATTR);
    if (one)
        status_line2(entry_full_name(files_list[file_list_index.pos], 0), STATUS_ATTR);
    else
        status_line2("SELECTED FILES/DIRS", STATUS_ATTR);
    int key = modal_read_key();
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    if (key != KC_ENTER)
        return;

    each_taken_entry(one, [&](FileEntry *e) {
        std::string path = entry_full_name(e, 0);
        int r = e->_is_dir && !e->_is_link ? erase_tree(path.c_str(), counter)
                                           : erase_file(path.c_str(), counter);
        if (r == 0 || r == CR_SKIPPED)
            return AfterEntry::drop;
        if (r == CR_ABORTED)
            return AfterEntry::stop;
        if (ask_error(path.c_str(), ERASE_ERROR_TITLE, RUN_ERROR_ROWS) != 'C')
            return AfterEntry::stop;
        return AfterEntry::keep;
    });

    pack_files_list();
    update_totals();
    redraw_request = 2;
    status_line1("", STATUS_ATTR);
    if (counter) {
        std::string done = "ERASE DONE: " + grouped(freed) + " bytes freed.";
        status_line2(done.c_str(), STATUS_ATTR);
    } else {
        status_line2("ERASE DONE", STATUS_ATTR);
    }
}

// ---------------------------------------------------------------------------
// Key commands

void cmd_copy() { copy_move_files(!any_selected(), CM_COPY); }
void cmd_copy_current() { copy_move_files(true, CM_COPY); }
void cmd_move() { copy_move_files(!any_selected(), CM_MOVE); }
void cmd_move_current() { copy_move_files(true, CM_MOVE); }
void cmd_link() { copy_move_files(!any_selected(), CM_LINK); }
void cmd_link_current() { copy_move_files(true, CM_LINK); }
void cmd_erase() { erase_files(!any_selected()); }
void cmd_erase_current() { erase_files(true); }

void copy_remove_partial()
{
    if (partial_target.length() > 0)
        plat_unlink(partial_target.c_text());
    partial_target.assign("");
}
