// Copy, move and symlink engine, the overwrite decision, and erase.
//
// Every file-system call goes through the platform layer and everything
// the user is told or asked goes through the run's hook: this unit never
// draws. Paths are built as std::string so that deep trees never hit a
// fixed buffer. The commands of the keys are in zelcopycmd.
#include "zelcopy.h"

#include "clusters.h"
#include "dkstring.h"
#include "dkuti.h"
#include "platform.h"
#include "zelhook.h"
#include "zelopt.h"
#include "zelstate.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

char *copy_buff = nullptr;

namespace {

OpHook silent;

} // namespace

OpHook *op_hook = &silent;

namespace {

OpHook &hook_of(const CopyState &state)
{
    return state.hook ? *state.hook : *op_hook;
}

// Asks the hook whether to stop; an answer of yes is kept in the state, so
// that every level of a tree walk sees it.
bool stopped(CopyState &state)
{
    if (!state.abort && hook_of(state).cancel())
        state.abort = 1;
    return state.abort != 0;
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

bool exists_lstat(const char *path, FileStatus &st) { return plat_lstat(path, st) == 0; }

bool is_real_dir(const FileStatus &st) { return mode_is_dir(st.mode); }

// A step that failed for the system's reason err, kept in the state for
// the question that follows.
CopyResult failed(CopyState &state, int err)
{
    state.err = err;
    return CR_ERROR;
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
void preserve_from(const FileStatus &st, const char *src, const char *dst, bool made = false)
{
    bool link = mode_is_link(st.mode);
    // Owner first: a change of owner clears the set-id bits that the mode
    // below puts back.
    if (opt.copy_keep_mode)
        plat_lchown(dst, st.uid, st.gid);
    if (!link) {
        // What cp -a keeps: every extended attribute the process may set,
        // with them the stored flags and POSIX ACLs. Before the mode, while
        // the new file may still be written to; the mode then agrees with
        // the ACL's mask, as it did on the source.
        plat_copy_xattrs(src, dst);
        plat_chmod(dst, st.mode & MODE_PERM);
        // The attributes above carry the source's flags; only an old
        // target can have flags of its own to lose.
        if (!made)
            plat_copy_stored_flags(src, dst);
    }
    plat_set_times(dst, st, link);
}

// The attributes of a copied directory, set on it held open: no path is
// walked again for each of them, and a name swapped for a link meanwhile is
// never followed. A directory that cannot be opened (no read permission)
// gets them by path.
void preserve_dir(const FileStatus &st, const char *src, const char *dst, bool made)
{
    PlatFd in, out;
    FileStatus now;
    if (plat_open_dir_read(src, in) == 0 && plat_open_dir_read(dst, out) == 0 &&
        plat_fstat(out.get(), now) == 0) {
        plat_preserve_open_to(in.get(), out.get(), st, now, opt.copy_keep_mode);
        if (!made)
            plat_copy_stored_flags(src, dst);
    } else {
        preserve_from(st, src, dst, made);
    }
}

// The question of a step on path that failed for the system's reason err:
// one place turns every failure of a run into the user's answer.
Answer ask_fault(CopyState &state, Fault kind, const char *path, int err)
{
    Answer a = hook_of(state).error(kind, path, err);
    if (a == Answer::abort)
        state.abort = 1;
    return a;
}

// The one answer of a walk to a step on path that failed for the system's
// reason err: Try again gives the entry again, Skip goes on and leaves the
// tree incomplete, anything else stops the walk.
WalkAnswer ask_walk(OpHook &hook, Fault kind, const char *path, int err, bool &incomplete, bool &stop)
{
    switch (hook.error(kind, path, err)) {
    case Answer::retry:
        return WalkAnswer::retry;
    case Answer::skip:
        incomplete = true;
        return WalkAnswer::go_on;
    default:
        stop = true;
        return WalkAnswer::stop;
    }
}

// The walk's answer for an entry of a copied tree whose step ended with r
// (failed: for the reason in the state).
WalkAnswer walk_answer(CopyState &state, Fault kind, const char *path, CopyResult r, bool &incomplete)
{
    if (r == CR_OK)
        return WalkAnswer::go_on;
    if (r == CR_SKIPPED) {
        incomplete = true;
        return WalkAnswer::go_on;
    }
    if (r == CR_ABORTED || state.abort)
        return WalkAnswer::stop;
    bool stop = false;
    WalkAnswer next = ask_walk(hook_of(state), kind, path, state.err, incomplete, stop);
    if (stop)
        state.abort = 1;
    return next;
}

// The length of a target whose source has only a hole left from pos: the
// hole runs to the source's end as it is now, and never back over bytes
// already read. 0, or the error when the target cannot be given that
// length.
int end_with_hole(int in, int out, int64_t pos, int64_t &end)
{
    FileStatus now;
    end = plat_fstat(in, now) == 0 && now.size > pos ? now.size : pos;
    return plat_truncate(out, end);
}

// Copies the bytes of an open source into an open target in blocks of
// COPY_BUFF_SIZE; the file's own progress figure follows every block.
// The copy ends where reading ends, whatever size the status gave (a sysfs
// file reports 4096 bytes and holds a few; a file may be cut short while it
// is copied). A sparse source (fewer blocks in use than its size needs) is
// copied by its data runs: the holes the source reports are skipped and
// stay holes in the target.
// Answers the length of the target; `aborted` is set when the user stopped
// it, err to the reason when it failed.
double copy_blocks(int in, int out, double size, bool sparse, CopyWay &way, CopyState &state,
                   bool &aborted, int &err)
{
    int64_t pos = 0, hole = sparse ? 0 : INT64_MAX;
    for (;;) {
        if (pos >= hole) {
            int64_t data;
            int found = plat_seek_data(in, pos, data, hole);
            if (found == ENXIO) {
                int64_t end;
                err = end_with_hole(in, out, pos, end);
                return err ? double(pos) : double(end);
            }
            if (found != 0) {
                hole = INT64_MAX;
                if ((err = plat_seek(in, pos)) != 0 || (err = plat_seek(out, pos)) != 0)
                    break;
            } else {
                if ((err = plat_seek(out, data)) != 0)
                    break;
                pos = data;
            }
        }
        // Once the expected bytes are in, a stop asked for now is left for
        // the next file: this one is complete and stays.
        if (double(pos) < size && stopped(state)) {
            aborted = true;
            break;
        }
        int64_t run = hole - pos;
        size_t chunk = run < int64_t(COPY_BUFF_SIZE) ? size_t(run) : COPY_BUFF_SIZE;
        int64_t n;
        if ((err = plat_copy_chunk_by(in, out, copy_buff, chunk, way, n)) != 0)
            break;
        if (n == 0)
            break;
        pos += n;
        double copied = double(pos);
        hook_of(state).progress(copied < size ? copied : size, size, state.done_bytes, state.total_bytes);
        // A short count is only the end when the expected size is reached;
        // the kernel copy may also stop early in the middle of a file.
        if (uint64_t(n) < chunk && copied >= size && hole == INT64_MAX)
            break;
    }
    return double(pos);
}

// The target being written by copy_regular, empty between files.
String partial_target;

// The way the bytes move between two file systems (source device, target
// device), learnt from the first file and kept for the rest of the run: a
// kernel copy refused across file systems is refused once, not per block.
std::map<std::pair<uint64_t, uint64_t>, CopyWay> copy_ways;

CopyWay &copy_way(uint64_t from, uint64_t to)
{
    return copy_ways.try_emplace(std::make_pair(from, to), CopyWay::kernel_copy).first->second;
}

// The source and target directories of a tree copy held open: the files of
// one directory are opened by their names in it. Lives for one tree copy.
struct OpenDirs {
    struct Held {
        std::string path;
        PlatFd fd;
        bool fresh = false;
    };
    Held src, dst;
    // Target directories this copy made (paths ending in "/"): a name in
    // one of them can only be there when this copy put it there, so a new
    // file is made without looking for an old one first.
    std::set<std::string> made;

    // The descriptor of the directory of path, name set to the last part of
    // path; -1 when it cannot be opened (the caller then uses the whole path).
    static int dir_of(Held &held, const char *path, const char *&name,
                      const std::set<std::string> *made = nullptr)
    {
        const char *slash = std::strrchr(path, '/');
        if (!slash)
            return -1;
        name = slash + 1;
        size_t len = size_t(slash - path + 1);
        if (held.fd.is_open() && held.path.size() == len && held.path.compare(0, len, path, len) == 0)
            return held.fd.get();
        held.fd.reset();
        held.path.assign(path, len);
        plat_open_dir_fd(held.path.c_str(), held.fd);
        held.fresh = made && made->count(held.path) != 0;
        return held.fd.get();
    }

    int target_dir(const char *dst, const char *&name) { return dir_of(this->dst, dst, name, &made); }

    // The held target directory when it is the one of dst (name set to the
    // last part of dst), else -1; never opens one.
    int held_target(const char *dst, const char *&name) const
    {
        const char *slash = std::strrchr(dst, '/');
        if (!slash || !this->dst.fd.is_open())
            return -1;
        size_t len = size_t(slash - dst + 1);
        if (this->dst.path.size() != len || this->dst.path.compare(0, len, dst, len) != 0)
            return -1;
        name = slash + 1;
        return this->dst.fd.get();
    }

    // True when dst is named in a target directory this copy made.
    bool fresh_target(const char *dst)
    {
        const char *name;
        return target_dir(dst, name) >= 0 && this->dst.fresh;
    }
};

int open_source(OpenDirs *dirs, const char *src, PlatFd &in)
{
    const char *name = src;
    int dir = dirs ? OpenDirs::dir_of(dirs->src, src, name) : -1;
    return dir >= 0 ? plat_open_read_at(dir, name, in) : plat_open_read(src, in);
}

// The lstat of a target, by its name in the held target directory when
// there is one: 0 when it is there.
int lstat_target(OpenDirs *dirs, const char *dst, FileStatus &st)
{
    const char *name = dst;
    int dir = dirs ? dirs->target_dir(dst, name) : -1;
    return dir >= 0 ? plat_lstat_at(dir, name, st) : plat_lstat(dst, st);
}

// The mode a new target is made with. A source of our own user and group
// lends its mode, so that the usual file needs no change of mode
// afterwards; never writable by others, and always writable by the copy
// itself (the extended attributes go on before the final mode). Any other
// source starts private: nobody reads it under the wrong owner.
unsigned new_target_mode(const FileStatus &st)
{
    static const unsigned uid = plat_uid(), gid = plat_gid();
    if (st.uid != uid || st.gid != gid)
        return 0600;
    return (st.mode & 0755) | 0600;
}

// With fresh set the target must not be there yet (EEXIST when it is).
int open_target(OpenDirs *dirs, const char *dst, const FileStatus &st, bool fresh, int &dir,
                const char *&name, PlatFd &out)
{
    name = dst;
    dir = dirs ? dirs->target_dir(dst, name) : -1;
    unsigned made = new_target_mode(st);
    if (dir >= 0 && fresh)
        return plat_open_new_at(dir, name, made, out);
    return dir >= 0 ? plat_open_write_new_at(dir, name, made, out) : plat_open_write_new(dst, made, out);
}

// The steps after the overwrite question: the target does not exist any more
// (or could not be removed, which shows up when it is created).
// With taken given the target must be new: *taken is set, with nothing
// done, when something has that name already.
CopyResult copy_regular(const char *src, const char *dst, const FileStatus &sst, CopyState &state,
                        OpenDirs *dirs, bool *taken = nullptr)
{
    bool fresh = taken != nullptr;
    double size = double(sst.size);
    PlatFd in, out;
    if (int err = open_source(dirs, src, in))
        return failed(state, err);
    int dst_dir;
    const char *dst_name;
    if (int err = open_target(dirs, dst, sst, fresh, dst_dir, dst_name, out)) {
        if (fresh)
            *taken = err == EEXIST;
        return failed(state, err);
    }
    partial_target.assign(dst);
    FileStatus written;
    bool known = plat_fstat(out.get(), written) == 0;
    CopyWay fallback = CopyWay::kernel_copy;
    CopyWay &way = known ? copy_way(sst.dev, written.dev) : fallback;
    bool aborted = false;
    int err = 0;
    bool sparse = sst.blocks * 512 < sst.size;
    double copied = copy_blocks(in.get(), out.get(), size, sparse, way, state, aborted, err);
    partial_target.assign("");
    // The attributes go onto the open target: no path is looked up again.
    // (A target whose status cannot be read fails below.)
    if (!aborted && !err && known)
        plat_preserve_open_to(in.get(), out.get(), sst, written, opt.copy_keep_mode != 0);
    in.close();
    int closed = out.close();
    if (!err)
        err = closed;
    // A source that ends before its status said (or shrank meanwhile) is
    // copied as far as reading reached; one that grew, as far as it grew.
    if (aborted || err) {
        plat_unlink(dst);
        return aborted ? CR_ABORTED : failed(state, err);
    }
    // The bytes went into the file that was opened; the target is only
    // copied when that file is still there under its name (a target
    // directory removed meanwhile takes it away, and a move must then
    // keep its source).
    FileStatus now;
    int looked = dst_dir >= 0 ? plat_lstat_at(dst_dir, dst_name, now) : plat_lstat(dst, now);
    if (!known || looked != 0 || now.dev != written.dev || now.ino != written.ino ||
        double(now.size) < copied)
        return failed(state, ENOENT);
    // The run's figure goes by the sizes it was counted with; the summary
    // by the bytes written.
    state.done_bytes += size;
    state.copied_bytes += copied;
    hook_of(state).progress(1, 1, state.done_bytes, state.total_bytes);
    return CR_OK;
}

// Links are copied as links, FIFOs recreated; other special files are never
// opened (a device would be read forever).
CopyResult copy_special(const char *src, const char *dst, const FileStatus &sst, CopyState &state)
{
    int err = ENOTSUP;
    if (mode_is_link(sst.mode)) {
        std::string target;
        if ((err = plat_readlink(src, target)) == 0)
            err = plat_symlink(target.c_str(), dst);
    } else if (mode_is_fifo(sst.mode)) {
        err = plat_mkfifo(dst, sst.mode & 0777);
    }
    if (err)
        return failed(state, err);
    preserve_from(sst, src, dst);
    return CR_OK;
}

// The space a file of size bytes takes: whole blocks of the usual 4 KiB,
// so that the running figure never counts more room than is left.
double space_taken(double size)
{
    constexpr double BLOCK = 4096;
    double blocks = size / BLOCK;
    double whole = double(int64_t(blocks));
    return (whole < blocks ? whole + 1 : whole) * BLOCK;
}

// Whether the target directory of dst has room for size bytes: from the
// running figure of that directory while it lasts, else from the file
// system, looked at again. free_bytes is the figure the answer rests on.
bool space_for(const char *dst, double size, CopyState &state, double &free_bytes)
{
    std::string dir = parent_dir(dst);
    if (dir == state.space_dir && state.space_left >= size) {
        state.space_left -= space_taken(size);
        return true;
    }
    state.space_dir.clear();
    if (!free_space_of(dst, free_bytes))
        return true;
    state.space_dir = dir;
    state.space_left = free_bytes;
    if (free_bytes < size)
        return false;
    state.space_left -= space_taken(size);
    return true;
}

// The per-file free-space question; CR_OK means go on and copy.
CopyResult check_file_space(const char *dst, double size, CopyState &state)
{
    if (state.no_free_check || state.no_totals)
        return CR_OK;
    double free_bytes;
    if (space_for(dst, size, state, free_bytes))
        return CR_OK;
    switch (hook_of(state).no_space(dst, free_bytes, size)) {
    case Answer::go_on:
        return CR_OK;
    case Answer::no_check:
        state.no_free_check = 1;
        return CR_OK;
    case Answer::skip:
        return CR_SKIPPED;
    default:
        state.abort = 1;
        return CR_ABORTED;
    }
}

// The checks before a directory src is copied to dst (or moved by copying):
// CR_OK when the copy may start.
CopyResult check_dir_source(const char *src, const char *dst, FileStatus &sst, CopyState &state)
{
    if (!paths_differ(src, dst))
        return CR_SKIPPED;
    if (int err = plat_lstat(src, sst))
        return failed(state, err);
    if (!is_real_dir(sst))
        return failed(state, ENOTDIR);
    if (dir_into_itself(src, dst))
        return failed(state, EINVAL);
    return CR_OK;
}

// Makes a target directory; false when the user chose to abort after it
// failed. made_err is the error (0 when it was made or already there). A
// directory inside a copied tree has its parent made already: one mkdir
// does, and only when it fails are the missing parents looked for.
bool make_target_dir(const char *dst, CopyState &state, int &made_err, OpenDirs *dirs = nullptr)
{
    // Made by its name in the target directory held open when it is the
    // parent (the walk comes to subdirectories among the files it copies).
    const char *name = dst;
    int held = dirs ? dirs->held_target(dst, name) : -1;
    made_err = held >= 0 ? plat_mkdir_at(held, name, NEW_DIR_MODE) : plat_mkdir(dst, NEW_DIR_MODE);
    if (made_err == 0 && dirs)
        dirs->made.insert(strip_slash(dst) + "/");
    if (made_err != 0)
        made_err = make_path(dst, NEW_DIR_MODE);
    if (made_err == 0)
        return true;
    return ask_fault(state, Fault::create_dir, dst, made_err) == Answer::go_on;
}

// The end of a copied directory: a target that could not be made means
// nothing was copied (and whatever is in the way keeps its attributes);
// a source that vanished meanwhile has no status to give.
CopyResult finish_dir(const char *src, const char *dst, const FileStatus &sst, int made_err,
                      const OpenDirs &dirs, CopyState &state)
{
    if (made_err != 0)
        return failed(state, made_err);
    FileStatus now;
    if (int err = plat_lstat(src, now))
        return failed(state, err);
    preserve_dir(sst, src, dst, dirs.made.count(strip_slash(dst) + "/") != 0);
    return CR_OK;
}

// The directories a tree copy must never descend into: the target of the
// whole tree and every directory above it, by device and inode. A source
// directory among them (a bind mount showing an ancestor of the target
// again below) would make the copy recurse into its own output; the
// record the walk read tells it without another look.
struct TargetGuard {
    std::vector<std::pair<uint64_t, uint64_t>> dirs;

    explicit TargetGuard(const char *dst)
    {
        for (std::string p = strip_slash(dst);; p = strip_slash(parent_dir(p).c_str())) {
            FileStatus st;
            if (plat_stat(p.c_str(), st) == 0)
                dirs.emplace_back(st.dev, st.ino);
            if (p == "/" || p == ".")
                break;
        }
    }

    bool holds(const FileStatus &st) const
    {
        for (const auto &d : dirs)
            if (d.first == st.dev && d.second == st.ino)
                return true;
        return false;
    }
};

CopyResult copy_file_of(const char *src, const char *dst, const FileStatus &sst, CopyState &state,
                        OpenDirs *dirs = nullptr);
bool overwrite_allowed(const char *src, const char *dst, CopyState &state, bool &there,
                       OpenDirs *dirs = nullptr);

// The tree below src copied into dst through the walk: directories are
// made on the way down and get their attributes on the way up. incomplete
// tells whether anything inside was left behind (skipped, or failed and
// skipped), so that a move keeps such a source.
CopyResult copy_dir_tree(const char *src, const char *dst, CopyState &state, bool &incomplete)
{
    if (stopped(state))
        return CR_ABORTED;
    FileStatus sst;
    CopyResult checked = check_dir_source(src, dst, sst, state);
    if (checked != CR_OK)
        return checked;
    int made_err;
    OpenDirs dirs;
    if (!make_target_dir(dst, state, made_err, &dirs)) {
        state.abort = 1;
        return CR_ABORTED;
    }
    std::string root = strip_slash(src);
    // The part of every walked path that the target replaces.
    std::string from = root == "/" ? std::string() : root;
    std::string to = strip_slash(dst);
    // The made-directory errors of the levels being walked, innermost last.
    std::vector<int> made{made_err};
    bool root_unreadable = false;
    auto target_of = [&](const char *path) { return to + (path + from.size()); };
    // Names of one file inside the tree stay names of one file in the copy:
    // the first is copied, the others become links to that copy.
    std::map<std::pair<uint64_t, uint64_t>, std::string> copied_inodes;
    TargetGuard guard(dst);
    auto copy_linked = [&](const char *path, const std::string &d, const FileStatus &st,
                           bool known) -> CopyResult {
        bool shared = mode_is_reg(st.mode) && st.nlink > 1;
        auto key = std::make_pair(st.dev, st.ino);
        if (shared) {
            auto first = copied_inodes.find(key);
            FileStatus there;
            if (first != copied_inodes.end() && !exists_lstat(d.c_str(), there) &&
                plat_link(first->second.c_str(), d.c_str()) == 0)
                return CR_OK;
        }
        // The record the walk read with the names serves the copy; without
        // one the copy looks (and reports what it finds).
        CopyResult r = known ? copy_file_of(path, d.c_str(), st, state, &dirs)
                             : copy_file(path, d.c_str(), state);
        if (r == CR_OK && shared)
            copied_inodes.emplace(key, d);
        return r;
    };
    int r = walk_dir(src, [&](const WalkEntry &e) {
        const char *path = e.path;
        const FileStatus &st = e.st;
        std::string d = target_of(path);
        switch (e.kind) {
        case WalkEvent::dir: {
            if (stopped(state))
                return WalkAnswer::stop;
            // The whole tree was checked against its target before the
            // walk; below, only a bind mount can bring the target back.
            if (guard.holds(st)) {
                CopyResult fault = failed(state, EINVAL);
                WalkAnswer a = walk_answer(state, Fault::copy_entry, d.c_str(), fault, incomplete);
                return a == WalkAnswer::go_on ? WalkAnswer::skip : a;
            }
            if (!make_target_dir(d.c_str(), state, made_err, &dirs))
                return WalkAnswer::stop;
            made.push_back(made_err);
            return WalkAnswer::go_on;
        }
        case WalkEvent::dir_error: {
            CopyResult fault = failed(state, e.err);
            if (root == path) {
                root_unreadable = true;
                return WalkAnswer::skip;
            }
            WalkAnswer a = walk_answer(state, Fault::copy_entry, d.c_str(), fault, incomplete);
            if (a != WalkAnswer::go_on)
                return a;
            made.pop_back();
            return WalkAnswer::skip;
        }
        case WalkEvent::dir_done: {
            int err = made.back();
            made.pop_back();
            CopyResult done = finish_dir(path, d.c_str(), st, err, dirs, state);
            return walk_answer(state, Fault::copy_entry, d.c_str(), done, incomplete);
        }
        default: {
            CopyResult done = copy_linked(path, d, st, e.kind != WalkEvent::no_status);
            return walk_answer(state, Fault::copy_entry, d.c_str(), done, incomplete);
        }
        }
    }, -1);
    if (r != 0 || state.abort)
        return CR_ABORTED;
    if (root_unreadable)
        return CR_ERROR;
    return finish_dir(src, dst, sst, made.front(), dirs, state);
}

// The overwrite question for a target that replaces an old one whole (a
// link, a rename): the source itself is skipped and a directory in the way
// is an error (EISDIR). CR_OK, with there telling whether an old target is
// to be replaced, when the step may go on.
CopyResult take_target(const char *src, const char *dst, CopyState &state, bool &there)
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
    if (is_real_dir(dst_st))
        return failed(state, EISDIR);
    return CR_OK;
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

// ---------------------------------------------------------------------------
// Per-entry steps

CopyResult link_entry(const char *src, const char *dst, CopyState &state)
{
    bool there;
    CopyResult r = take_target(src, dst, state, there);
    if (r != CR_OK)
        return r;
    int err = 0;
    if (there && erase_file(dst, nullptr, &err) != CR_OK)
        return failed(state, err);
    err = plat_symlink(src, dst);
    return err ? failed(state, err) : CR_OK;
}

CopyResult copy_file(const char *src, const char *dst, CopyState &state)
{
    FileStatus sst;
    if (int err = plat_lstat(src, sst))
        return failed(state, err);
    return copy_file_of(src, dst, sst, state);
}

namespace {

// A regular file into a directory this copy made: no old target to ask
// about, unless the name turns out taken (taken set, nothing done).
CopyResult copy_new_file(const char *src, const char *dst, const FileStatus &sst, CopyState &state,
                         OpenDirs &dirs, bool &taken)
{
    hook_of(state).step(Step::copy_to, dst, state.title, -1);
    CopyResult space = check_file_space(dst, double(sst.size), state);
    if (space != CR_OK)
        return space;
    return copy_regular(src, dst, sst, state, &dirs, &taken);
}

CopyResult copy_file_of(const char *src, const char *dst, const FileStatus &sst, CopyState &state,
                        OpenDirs *dirs)
{
    if (dirs && mode_is_reg(sst.mode) && dirs->fresh_target(dst)) {
        bool taken = false;
        CopyResult r = copy_new_file(src, dst, sst, state, *dirs, taken);
        if (!taken)
            return r;
    }
    double size = mode_is_reg(sst.mode) ? double(sst.size) : 0;
    bool asked = false;
    if (!overwrite_allowed(src, dst, state, asked, dirs)) {
        state.done_bytes += size;
        return state.abort ? CR_ABORTED : CR_SKIPPED;
    }
    // A target that was not there is not looked for again; one that was is
    // looked at again after the question (it may have gone meanwhile).
    FileStatus dst_st;
    bool replace = asked && exists_lstat(dst, dst_st);
    if (replace && !paths_differ(src, dst))
        return CR_SKIPPED;
    hook_of(state).step(Step::copy_to, dst, state.title, -1);
    // The free-space question comes before the old target goes: Skip and
    // Abort there must leave it in place.
    if (mode_is_reg(sst.mode)) {
        CopyResult space = check_file_space(dst, size, state);
        if (space != CR_OK)
            return space;
    }
    // A directory in the way is never removed to make room for a file.
    if (replace && !is_real_dir(dst_st))
        erase_file(dst, nullptr);
    if (!mode_is_reg(sst.mode))
        return copy_special(src, dst, sst, state);
    return copy_regular(src, dst, sst, state, dirs);
}

// A move that no rename can do: the copy, then the source goes.
CopyResult copy_and_remove(const char *src, const char *dst, CopyState &state)
{
    hook_of(state).step(Step::moving, src, state.title, -1);
    CopyResult r = copy_file(src, dst, state);
    // A stop is a stop, not a failure: no system error goes with it.
    if (r != CR_OK)
        return r;
    int err = 0;
    return erase_file(src, nullptr, &err) == CR_OK ? CR_OK : failed(state, err);
}

} // namespace

CopyResult move_file(const char *src, const char *dst, CopyState &state)
{
    if (!drives_differ(src, dst)) {
        bool there;
        CopyResult taken = take_target(src, dst, state, there);
        if (taken != CR_OK)
            return taken;
        // The rename replaces an old target in one step; removing it first
        // would lose it whenever the rename then fails (a source directory
        // that may not be changed, for one).
        int err = plat_rename(src, dst);
        if (err == 0)
            return CR_OK;
        if (err != EXDEV)
            return failed(state, err);
        // Two mounts of one file system: the copy below replaces the target
        // the user has already agreed to, without asking again.
        int mode = state.over_mode;
        state.over_mode = OM_ALWAYS;
        CopyResult r = copy_and_remove(src, dst, state);
        state.over_mode = mode;
        return r;
    }
    return copy_and_remove(src, dst, state);
}

CopyResult copy_dir(const char *src, const char *dst, CopyState &state)
{
    bool incomplete = false;
    return copy_dir_tree(src, dst, state, incomplete);
}

CopyResult move_dir(const char *src, const char *dst, CopyState &state)
{
    if (!paths_differ(src, dst))
        return CR_SKIPPED;
    FileStatus sst;
    if (int err = plat_lstat(src, sst))
        return failed(state, err);
    if (dir_into_itself(src, dst))
        return failed(state, EINVAL);
    if (!drives_differ(src, dst)) {
        int err = plat_rename(src, dst);
        if (err == 0)
            return CR_OK;
        if (err != EXDEV)
            return failed(state, err);
    }
    bool incomplete = false;
    CopyResult r = copy_dir_tree(src, dst, state, incomplete);
    if (r != CR_OK)
        return CR_ERROR;
    // Something inside was skipped: the source tree stays whole, so nothing
    // the user chose to keep is lost; the entry counts as skipped.
    if (incomplete)
        return CR_SKIPPED;
    // Every file was checked as it was written; the tree that holds them
    // must still be where it was made before the source goes.
    FileStatus made;
    if (plat_lstat(dst, made) != 0 || !is_real_dir(made))
        return failed(state, ENOENT);
    int err = 0;
    return erase_tree(src, nullptr, hook_of(state), &err) == CR_OK ? CR_OK : failed(state, err);
}

std::string canonical_dir(const char *path)
{
    std::string out;
    if (plat_canonical_path(path, out) != 0)
        out = path;
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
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

bool free_space_of(const char *path, double &free_bytes)
{
    free_bytes = 0;
    std::string p = path;
    size_t slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string(".") : p.substr(0, slash + 1);
    FsFigures fs;
    if (plat_fs_figures(dir.c_str(), fs) != 0 || fs.total_blocks == 0)
        return false;
    free_bytes = double(fs.avail_bytes());
    return true;
}

// ---------------------------------------------------------------------------
// Overwrite decision

bool ask_overwrite(const char *src, const char *dst, CopyState &state)
{
    bool there;
    return overwrite_allowed(src, dst, state, there);
}

namespace {

// ask_overwrite telling also whether a target was there to ask about.
bool overwrite_allowed(const char *src, const char *dst, CopyState &state, bool &there,
                       OpenDirs *dirs)
{
    FileStatus d;
    there = lstat_target(dirs, dst, d) == 0;
    if (!there)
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

    Overwrite answer = hook_of(state).overwrite(src, s, dst, d);
    switch (answer) {
    case Overwrite::yes:
        return true;
    case Overwrite::no:
        return false;
    case Overwrite::always:
        state.over_mode = OM_ALWAYS;
        return true;
    case Overwrite::never:
        state.over_mode = OM_NEVER;
        return false;
    case Overwrite::if_newer:
        return newer;
    case Overwrite::always_if_newer:
        state.over_mode = OM_IF_NEWER;
        return false;
    default:
        state.abort = 1;
        return false;
    }
}

} // namespace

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
    // Not a link: the record in hand is the file's own.
    unsigned attrs = plat_attrs_of(path, st);
    unsigned cleared = attrs & ~(ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM);
    if (cleared != attrs)
        plat_set_attrs(path, cleared);
}

// The removal of a file whose lstat record is st; err the reason when it
// fails.
CopyResult erase_listed(const char *path, const FileStatus &st, double *counter, int &err)
{
    clear_for_erase(path, st);
    double size = mode_is_reg(st.mode) ? double(st.size) : 0;
    if ((err = plat_unlink(path)) != 0)
        return CR_ERROR;
    if (counter)
        *counter += size;
    return CR_OK;
}

CopyResult erase_entry(const char *path, double *counter, int &err)
{
    FileStatus st;
    if ((err = plat_lstat(path, st)) != 0)
        return CR_ERROR;
    return erase_listed(path, st, counter, err);
}

CopyResult erase_tree_of(const char *path, double *counter, OpHook &hook, int &err)
{
    err = 0;
    if (hook.cancel())
        return CR_ABORTED;
    std::string dir_path = strip_slash(path);
    FileStatus st;
    if ((err = plat_lstat(dir_path.c_str(), st)) != 0)
        return CR_ERROR;
    // Never descend through a link: the link itself is what goes.
    if (!mode_is_dir(st.mode))
        return erase_entry(dir_path.c_str(), counter, err);
    clear_for_erase(dir_path.c_str(), st);
    bool stop = false, unreadable = false, skipped = false;
    // The walk's answer to a step on p that ended with r (failed: for the
    // reason step_err).
    auto answer = [&](const char *p, CopyResult r, int step_err) {
        if (r == CR_OK)
            return WalkAnswer::go_on;
        return ask_walk(hook, Fault::erase_entry, p, step_err, skipped, stop);
    };
    walk_dir(dir_path.c_str(), [&](const WalkEntry &e) {
        const char *p = e.path;
        int step_err = 0;
        switch (e.kind) {
        case WalkEvent::dir:
            if (hook.cancel()) {
                stop = true;
                return WalkAnswer::stop;
            }
            hook.step(Step::erase_entry, p, nullptr, -1);
            clear_for_erase(p, e.st);
            return WalkAnswer::go_on;
        case WalkEvent::dir_error: {
            if (dir_path == p) {
                unreadable = true;
                err = e.err;
                return WalkAnswer::skip;
            }
            WalkAnswer a = answer(p, CR_ERROR, e.err);
            return a == WalkAnswer::go_on ? WalkAnswer::skip : a;
        }
        case WalkEvent::dir_done:
            hook.step(Step::erased_dir, p, nullptr, counter ? *counter : -1);
            step_err = plat_rmdir(p);
            return answer(p, step_err == 0 ? CR_OK : CR_ERROR, step_err);
        default: {
            // The walk's record serves; an entry without one is looked at.
            hook.step(Step::erase_entry, p, nullptr, -1);
            bool listed = e.kind == WalkEvent::file;
            CopyResult r =
                listed ? erase_listed(p, e.st, counter, step_err) : erase_entry(p, counter, step_err);
            return answer(p, r, step_err);
        }
        }
    }, -1);
    if (stop)
        return CR_ABORTED;
    if (unreadable)
        return CR_ERROR;
    hook.step(Step::erased_dir, dir_path.c_str(), nullptr, counter ? *counter : -1);
    err = plat_rmdir(dir_path.c_str());
    return err == 0 ? CR_OK : CR_ERROR;
}

// r, with the reason of a failure handed to the caller who asked for it.
CopyResult with_reason(CopyResult r, int err, int *reason)
{
    if (reason)
        *reason = r == CR_ERROR ? err : 0;
    return r;
}

} // namespace

CopyResult erase_file(const char *path, double *counter, int *err)
{
    int reason = 0;
    CopyResult r = erase_entry(path, counter, reason);
    return with_reason(r, reason, err);
}

CopyResult erase_tree(const char *path, double *counter)
{
    return erase_tree(path, counter, *op_hook);
}

CopyResult erase_tree(const char *path, double *counter, OpHook &hook, int *err)
{
    int reason = 0;
    CopyResult r = erase_tree_of(path, counter, hook, reason);
    return with_reason(r, reason, err);
}

void copy_remove_partial()
{
    if (partial_target.length() > 0)
        plat_unlink(partial_target.c_text());
    partial_target.assign("");
}
