// The Linux layer: everything the foundation and the application need from
// the operating system goes through here, so that no other unit includes
// system headers. Calls return 0 on success and the system error number
// (errno) on failure unless they say otherwise; what a call opens or counts
// comes through an out-parameter. No call leaves an error behind for a
// later one to read: a caller keeps the number it was given.
// The calls on files and directories of the walk, the copy and erase
// (status, listing, open, create, remove, rename, links, mode, owner,
// times, attributes) take paths of any length: a path longer than the
// system's limit, deep in a tree, is opened a piece at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// ---------------------------------------------------------------------------
// Status records

// File type bits of FileStatus::mode (the Linux values).
constexpr unsigned MODE_TYPE = 0170000;
constexpr unsigned MODE_SOCK = 0140000;
constexpr unsigned MODE_LINK = 0120000;
constexpr unsigned MODE_REG = 0100000;
constexpr unsigned MODE_BLK = 0060000;
constexpr unsigned MODE_DIR = 0040000;
constexpr unsigned MODE_CHR = 0020000;
constexpr unsigned MODE_FIFO = 0010000;
constexpr unsigned MODE_PERM = 07777;

inline bool mode_is_dir(unsigned mode) { return (mode & MODE_TYPE) == MODE_DIR; }
inline bool mode_is_reg(unsigned mode) { return (mode & MODE_TYPE) == MODE_REG; }
inline bool mode_is_link(unsigned mode) { return (mode & MODE_TYPE) == MODE_LINK; }
inline bool mode_is_fifo(unsigned mode) { return (mode & MODE_TYPE) == MODE_FIFO; }

// The entry status of a path: what stat/lstat report.
struct FileStatus {
    int64_t size = 0;
    int64_t mtime = 0, atime = 0, ctime = 0;     // seconds since the epoch
    long mtime_ns = 0, atime_ns = 0, ctime_ns = 0;
    unsigned mode = 0;                           // type and permission bits
    unsigned nlink = 0;
    unsigned uid = 0, gid = 0;
    uint64_t dev = 0, ino = 0;
    int64_t blocks = 0;                          // 512-byte blocks in use
};

int plat_stat(const char *path, FileStatus &st);
int plat_lstat(const char *path, FileStatus &st);

// An open descriptor, closed when its owner goes: move-only, so that one
// owner at a time closes it.
class PlatFd {
public:
    PlatFd() = default;
    explicit PlatFd(int fd) : fd_(fd) {}
    PlatFd(PlatFd &&other) noexcept : fd_(other.release()) {}
    PlatFd &operator=(PlatFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    PlatFd(const PlatFd &) = delete;
    PlatFd &operator=(const PlatFd &) = delete;
    ~PlatFd() { reset(); }

    // The descriptor, -1 when none is held.
    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // The descriptor, no longer owned: the caller closes it.
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the one held (if any) and owns fd instead.
    void reset(int fd = -1);
    // Closes it now: 0, or the error of the close (a write may fail only
    // there, on a full disk).
    int close();

private:
    int fd_ = -1;
};

// The status of an open descriptor.
int plat_fstat(int fd, FileStatus &st);
// 1 when lstat says the path is a symbolic link, else 0.
int plat_is_link(const char *path);
// 1 when the path exists (a dangling link counts: it is there to be listed).
int plat_exists(const char *path);

// Memory straight from the system: size bytes (a multiple of align, a
// power of two) at an address aligned to align, untouched pages costing
// nothing; null when the system has none. Given back with plat_unmap.
void *plat_map_aligned(size_t size, size_t align);
void plat_unmap(void *p, size_t size);

// The text of a system error number ("No such file or directory").
const char *plat_error_text(int err);

// ---------------------------------------------------------------------------
// Attributes "DV----RHSA"

constexpr unsigned ATTR_READONLY = 0x01;
constexpr unsigned ATTR_HIDDEN = 0x02;
constexpr unsigned ATTR_SYSTEM = 0x04;
constexpr unsigned ATTR_VOLUME = 0x08;
constexpr unsigned ATTR_DIR = 0x10;
constexpr unsigned ATTR_ARCHIVE = 0x20;

// The attribute bits of a path: D from the type, R from the owner write bit,
// H from a leading dot or the stored flag, S and A from the stored flags.
int plat_get_attrs(const char *path, unsigned &attrs);
// The same bits from a record already read (stat of the path, or lstat of a
// dangling link): only the stored flags cost a call.
unsigned plat_attrs_of(const char *path, const FileStatus &st);
// The two halves of plat_attrs_of: the bits the record and the name give
// (D, R, H of a dot name; no call), and the stored flags (one call; none for
// a link's own record).
unsigned plat_record_attrs(const char *path, const FileStatus &st);
unsigned plat_stored_attrs(const char *path, const FileStatus &st);
// Makes the R, H, S and A bits of the path equal to those in attrs (D and V
// are ignored). Setting R clears every write bit, clearing it sets the owner
// write bit. H, S and A are stored in an extended attribute; setting one on a
// file system without user extended attributes fails with ENOTSUP, clearing
// one that is not stored succeeds without touching the file.
int plat_set_attrs(const char *path, unsigned attrs);
// The ten-character string "DV----RHSA" of attribute bits ('-' where off).
void plat_attr_string(unsigned attrs, char out[11]);
// Carries the stored H, S, A flags of src over to dst (dst's are removed
// when src has none). ENOTSUP only when src has flags dst cannot store.
int plat_copy_stored_flags(const char *src, const char *dst);
// Every extended attribute of src (the stored flags, POSIX ACLs, security
// labels, ...) that this process may read and set, onto dst; what cannot be
// carried (a target file system without them, a name for root only) is left
// out without an error.
int plat_copy_xattrs(const char *src, const char *dst);

// Test seam: with on set, the extended attribute calls fail with ENOTSUP as
// on a file system without user extended attributes.
void plat_fake_no_xattr(bool on);

// ---------------------------------------------------------------------------
// File system

struct FsFigures {
    uint64_t block_size = 0;     // fragment size, the unit of the counts
    uint64_t free_blocks = 0;    // free for the superuser
    uint64_t avail_blocks = 0;   // free for everybody else
    uint64_t total_blocks = 0;
    uint64_t free_bytes() const { return free_blocks * block_size; }
    uint64_t avail_bytes() const { return avail_blocks * block_size; }
    uint64_t total_bytes() const { return total_blocks * block_size; }
};

// statvfs of the path, or of its nearest existing ancestor.
int plat_fs_figures(const char *path, FsFigures &fs);

// Absolute form of the path with "." and ".." resolved: links resolved for
// the part that exists, the rest appended lexically. No trailing "/" except
// for the root itself. A relative path is taken from the current directory.
int plat_canonical_path(const char *path, std::string &out);

int plat_mkdir(const char *path, unsigned mode);
// The same for a name in a directory held open (plat_open_dir_fd).
int plat_mkdir_at(int dir, const char *name, unsigned mode);
int plat_getcwd(std::string &out);
int plat_chdir(const char *path);

// Directory listing: names in the order the system gives them, without "."
// and "..".
struct PlatDir;
int plat_open_dir(const char *path, PlatDir *&dir);
// The next name, or nullptr at the end; valid until the next call.
const char *plat_read_dir(PlatDir *dir);
void plat_close_dir(PlatDir *dir);
// The same, with the type bits of the entry's mode as the listing tells
// them (0 when it does not: then only a status says).
const char *plat_read_dir(PlatDir *dir, unsigned &type);
// The status of name (a name read from dir) as lstat gives it, looked up in
// the open directory rather than through a whole path. 0 or an error number.
int plat_dir_lstat(PlatDir *dir, const char *name, FileStatus &st);
// The listing of a directory held open (plat_open_list, plat_open_subdir),
// from its first name; the descriptor stays the caller's and must stay
// open until the listing is closed (one listing of it at a time: they
// share its position).
int plat_open_dir_of(int fd, PlatDir *&dir);

// ---------------------------------------------------------------------------
// Temporary names

// TMPDIR, TEMP or TMP (the first set and non-empty), else "/tmp"; always
// ending with "/".
std::string plat_temp_dir();
// Creates a new empty file (mode 0600) or directory (0700) with a unique
// name that starts with prefix inside plat_temp_dir(); its path goes to out.
int plat_make_temp_file(const char *prefix, std::string &out);
int plat_make_temp_dir(const char *prefix, std::string &out);
// Writes data as the whole new contents of path (mode 0600): into a new
// file in the same directory, then renamed over the old one, so that a
// failed write leaves the old file whole and a link at path is replaced,
// never followed.
int plat_replace_file(const char *path, const void *data, size_t length);
// Saves data as the whole new contents of a user's file. A link is saved
// through (its target changes, the link stays). The new text goes to a
// temporary file beside the target, reaches the disk and is renamed over
// it with the old mode and owner; a file with other hard links, or one
// whose directory takes no new file, is rewritten in place once room for
// the whole text is reserved. On failure the old file is unchanged
// (except an in-place rewrite that fails in the middle of writing).
int plat_save_file(const char *path, const void *data, size_t length);
// True when path itself (not a link) is a directory owned by this user that
// nobody else may write to.
bool plat_private_dir(const char *path);

// ---------------------------------------------------------------------------
// Commands

// One shell word: the text unchanged when every character is one of
// A-Za-z0-9_./,+-=:@%, else single-quoted with ' written as '\''.
std::string plat_shell_quote(const char *text);

// A pipe from "/bin/sh -c command" (its standard output), closed with
// plat_close_pipe, which answers the exit status as plat_system does; null
// when none could be made.
FILE *plat_open_pipe(const char *command);
int plat_close_pipe(FILE *pipe);
// Runs the command and collects its standard output; answers its status.
int plat_read_command(const char *command, std::string &out);

// The shell that runs command texts ("sh -c text") and the one started when
// no other is configured.
constexpr char PLAT_SHELL[] = "/bin/sh";
// The longest path the system takes, its terminating zero included.
constexpr int PLAT_PATH_MAX = 4096;

// Runs "/bin/sh -c command" and waits: the exit status, 128 + the signal
// number for a killed command, -1 when no process could be started.
int plat_system(const char *command);
// Runs argv[0] (searched on PATH) with the argument vector, without a shell,
// and waits; status as plat_system (127 when the program cannot be run).
// With stdout_path its standard output goes to that file (created 0600,
// truncated).
int plat_run(const char *const argv[], const char *stdout_path = nullptr);
// Starts argv[0] (searched on PATH) without a shell, its standard output
// read through the stream out, its standard input and error output on
// /dev/null. The error when the program could not be started (not found,
// not executable). plat_close_reader closes the stream, waits for the
// program and answers its status as plat_run does.
int plat_open_reader(const char *const argv[], FILE *&out);
int plat_close_reader(FILE *out);
// plat_close_reader after the program was asked to end (SIGTERM): for a
// reader given up before the end of its output.
int plat_stop_reader(FILE *out);
// The path of the running program's own file (links resolved).
int plat_program_path(std::string &out);
// True for a regular file (a link is followed) that the process may run.
bool plat_is_program(const char *path);
// The program name as the command search finds it: the first regular file
// of that name that may be executed in a directory of PATH (where PATH is
// not set, /bin and /usr/bin). ENOENT when there is none.
int plat_find_program(const char *name, std::string &out);
// What plat_read_wait answers when nothing arrived in time (EAGAIN).
extern const int PLAT_NOT_READY;
// Up to n bytes from a pipe, waiting at most timeout_ms for the first: 0
// with their count in got (0 at the end of the data), PLAT_NOT_READY, or
// the error.
int plat_read_wait(int fd, void *buf, int n, int timeout_ms, int &got);

// ---------------------------------------------------------------------------
// Users, host, environment

unsigned plat_uid();
unsigned plat_gid();
// The names of a user or group id, the id as decimal text when none exists.
std::string plat_user_name(unsigned uid);
std::string plat_group_name(unsigned gid);
// The home directory of a named user; 0 or ENOENT.
int plat_user_home(const char *name, std::string &out);
// The id of a user or group given by name or as a decimal number; EINVAL
// when the text is neither.
int plat_user_id(const char *text, unsigned &uid);
int plat_group_id(const char *text, unsigned &gid);
std::string plat_host_name();
int plat_set_env(const char *name, const char *value);
int plat_unset_env(const char *name);

// ---------------------------------------------------------------------------
// Results handed to the caller of the program

// 0 when path may be written: an existing file (not a directory) the
// process may write, or a new name in a directory it may write; else the
// error number. Nothing is created.
int plat_can_write(const char *path);
// From now on standard output goes to the controlling terminal, for the
// program and the commands it starts; kept gets a stream onto what it was
// before (a pipe, a file), which no child inherits. 0 or the error number.
int plat_divert_stdout(FILE *&kept);

// ---------------------------------------------------------------------------
// Files for the copy and erase engine

// A file opened as a stream of the C library (fopen and its mode).
int plat_open_stream(const char *path, const char *mode, FILE *&out);
// The descriptor held by fd as a stream, which owns it from then on (fd
// is left empty); on failure fd keeps it.
int plat_fd_stream(PlatFd &fd, const char *mode, FILE *&out);
// Writes out what the stream holds: 0 when it and everything before it
// reached the file, else the error.
int plat_flush(FILE *stream);

// Open descriptors for copying. A new target is created or truncated with
// the given mode and never opened through a symbolic link.
int plat_open_read(const char *path, PlatFd &fd);
// A regular file opened for reading (or, with update, reading and writing)
// without blocking on a FIFO or a device on the way: EINVAL for anything
// that is not a regular file. size is its length then.
int plat_open_regular(const char *path, bool update, PlatFd &fd, int64_t &size);
// Up to n bytes at offset off into got, as many as the file has there (a
// short count only at its end, or with the error that cut it short).
int plat_read_at(int fd, void *buf, int n, int64_t off, int &got);
// The whole of a regular file (a link is followed) into out: 0, EFBIG when
// it holds more than max bytes, EINVAL for anything but a regular file, or
// the error.
int plat_read_regular(const char *path, int64_t max, std::string &out);
// All n bytes at offset off, or the error that stopped them.
int plat_write_at(int fd, const void *buf, size_t n, int64_t off);
int plat_open_write_new(const char *path, unsigned mode, PlatFd &fd);
// A directory held open to name files in (O_PATH). The *_at forms name a
// file in such a directory, so that a tree of small files costs a one-name
// lookup per file instead of a whole path.
int plat_open_dir_fd(const char *path, PlatFd &fd);
// A directory held open to list it (plat_open_dir_of) and to name its
// entries in the *_at calls: by path (a link to a directory is followed),
// or by its name in one held open, never through a link (a link in its
// place gives ENOTDIR).
int plat_open_list(const char *path, PlatFd &fd);
int plat_open_subdir(int dir, const char *name, PlatFd &fd);
// As the directory of the *_at calls: names are taken as paths (from the
// current directory).
constexpr int PLAT_AT_CWD = -100;
// A directory opened for reading and for setting its attributes on the
// descriptor; never through a symbolic link.
int plat_open_dir_read(const char *path, PlatFd &fd);
int plat_open_read_at(int dir, const char *name, PlatFd &fd);
// A regular file named in a directory held open, as a stream for reading
// (a link is followed); EINVAL for anything else, which is never read: a
// FIFO would block.
int plat_open_file_at(int dir, const char *name, FILE *&out);
// The same as a descriptor for reading into fd, and the file's size: 0, or
// the errno value (EINVAL for anything but a regular file). A search of
// many files pays no stream buffer and no flag changes for it.
int plat_open_regular_at(int dir, const char *name, PlatFd &fd, int64_t &size);
int plat_open_write_new_at(int dir, const char *name, unsigned mode, PlatFd &fd);
int plat_lstat_at(int dir, const char *name, FileStatus &st);
// A target that must not be there yet: EEXIST when the name is taken (by
// anything, a link included).
int plat_open_new_at(int dir, const char *name, unsigned mode, PlatFd &fd);
// Copies up to size bytes from in to out at their current offsets: inside
// the kernel where the file systems allow it, else through buf (at least
// size bytes). The bytes copied go to copied (0 at the end of in).
int plat_copy_chunk(int in, int out, char *buf, size_t size, int64_t &copied);
// The ways the bytes may move, the fastest first: copy_file_range,
// sendfile, read and write through buf.
enum class CopyWay { kernel_copy, send_file, read_write };
// plat_copy_chunk by the given way or a slower one: a way the kernel refuses
// for these descriptors moves way on, so that a caller who keeps it (for a
// pair of file systems) meets each refusal once instead of at every block.
int plat_copy_chunk_by(int in, int out, char *buf, size_t size, CopyWay &way, int64_t &copied);

int plat_unlink(const char *path);
int plat_rmdir(const char *path);
// EXDEV when the two lie on different file systems.
int plat_rename(const char *from, const char *to);
// A rename that never replaces: EEXIST when to is there (also when it
// appears between a check and the rename).
int plat_rename_new(const char *from, const char *to);
int plat_mkfifo(const char *path, unsigned mode);
int plat_symlink(const char *target, const char *path);
// A second name (hard link) for existing.
int plat_link(const char *existing, const char *path);
// The next data of fd at or after from in data (the position goes there),
// and in hole where that data ends: 0; ENXIO when only a hole is left; any
// other error when the file system cannot tell (then the caller copies
// everything).
int plat_seek_data(int fd, int64_t from, int64_t &data, int64_t &hole);
int plat_seek(int fd, int64_t offset);
int plat_truncate(int fd, int64_t size);
int plat_readlink(const char *path, std::string &out);
int plat_chmod(const char *path, unsigned mode);
// Owner and group of the path itself (a link is not followed).
int plat_lchown(const char *path, unsigned uid, unsigned gid);
// Access and modification times of st, with nanoseconds; with nofollow set a
// link gets the times itself.
int plat_set_times(const char *path, const FileStatus &st, bool nofollow);
// What a copy keeps, set on the open target out from the open source in and
// its record st (taken before it was read): with owner, the owner and group
// (a refusal is no error); every extended attribute the process may set (the
// stored flags, POSIX ACLs); the permission bits; the access and modify
// times. No path is looked up. now is the status of out (fstat, taken after
// it was made): an owner it has already is not set again, nor a mode it has
// already when no attribute that could change the mode (an ACL) came over.
void plat_preserve_open_to(int in, int out, const FileStatus &st, const FileStatus &now, bool owner);

// ---------------------------------------------------------------------------
// Watching a directory for changes made by others (inotify)

// What the reports of a watched directory said, as bits.
constexpr unsigned WATCH_CHANGED = 1; // an entry came, went, was renamed, got
                                      // new attributes or was written and closed
constexpr unsigned WATCH_GONE = 2;    // the directory itself was removed or
                                      // moved away, or its file system unmounted
constexpr unsigned WATCH_LOST = 4;    // the system dropped reports (its queue
                                      // was full): anything may have happened

// A descriptor that becomes ready to read when a directory watched through
// it reports. Never blocks on reading. 0 or an error number.
int plat_watch_open(PlatFd &fd);

// The watch of one directory: its entries and itself, and through its
// parent its own name there, since a directory that is some process's
// current directory (ours) tells of its removal only once nobody holds it.
struct PlatWatch {
    int dir = -1;         // watch numbers on the descriptor; -1: none
    int parent = -1;
    std::string name;     // the directory's name in its parent
};
// Watches the directory path on fd.
int plat_watch_add(int fd, const char *path, PlatWatch &w);
// Ends the watch (w is empty afterwards); a watch the system ended itself
// (the directory is gone) is no error.
void plat_watch_remove(int fd, PlatWatch &w);
// Takes every report waiting on fd without blocking and adds to what the
// bits of those of w (reports of other watches are dropped). 0 or an error
// number; nothing waiting is no error.
int plat_watch_read(int fd, const PlatWatch &w, unsigned &what);
