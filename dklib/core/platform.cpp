#include "platform.h"

#include "dkstring.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char XATTR_NAME[] = "user.zel.attrib";

void fill_status(const struct stat &s, FileStatus &st)
{
    st.size = s.st_size;
    st.mtime = s.st_mtim.tv_sec;
    st.atime = s.st_atim.tv_sec;
    st.ctime = s.st_ctim.tv_sec;
    st.mtime_ns = s.st_mtim.tv_nsec;
    st.atime_ns = s.st_atim.tv_nsec;
    st.ctime_ns = s.st_ctim.tv_nsec;
    st.mode = s.st_mode;
    st.nlink = unsigned(s.st_nlink);
    st.uid = s.st_uid;
    st.gid = s.st_gid;
    st.dev = s.st_dev;
    st.ino = s.st_ino;
    st.blocks = s.st_blocks;
}

// The longest path given to the system whole. A longer one is reached a
// piece at a time; the room left is for the "/proc/self/fd/N/" that the
// calls without an *at form put in front of the rest.
constexpr size_t WHOLE_PATH_MAX = PATH_MAX - 64;

static_assert(PLAT_AT_CWD == AT_FDCWD, "the platform's own name for AT_FDCWD");

// A path of any length as a directory and a rest short enough for one
// call: a path within the limit stays whole (relative to the current
// directory); a longer one (a tree deeper than the system's limit) has its
// leading pieces opened one after another, each within the limit, links in
// them followed as the system follows them in a whole path.
class AtPath {
public:
    explicit AtPath(const char *path) : rest_(path ? path : "")
    {
        while (std::strlen(rest_) > WHOLE_PATH_MAX && err_ == 0)
            open_piece();
        if (err_ == 0 && !*rest_ && dir_ != AT_FDCWD)
            rest_ = ".";
        errno = err_ ? err_ : errno;
    }
    ~AtPath()
    {
        if (dir_ >= 0)
            close(dir_);
    }
    AtPath(const AtPath &) = delete;
    AtPath &operator=(const AtPath &) = delete;

    // False when a piece could not be opened (errno tells why).
    bool ok() const { return err_ == 0; }
    int dir() const { return dir_; }
    const char *name() const { return rest_; }
    // The same place as one path the system takes whole.
    const char *text()
    {
        if (dir_ == AT_FDCWD)
            return rest_;
        text_ = "/proc/self/fd/" + std::to_string(dir_) + "/" + rest_;
        return text_.c_str();
    }

private:
    // The longest leading piece that ends before a "/" within the limit.
    void open_piece()
    {
        const char *cut = nullptr;
        for (const char *c = rest_ + 1; c <= rest_ + WHOLE_PATH_MAX; c++)
            if (*c == '/')
                cut = c;
        if (!cut) {
            err_ = ENAMETOOLONG;
            return;
        }
        std::string piece(rest_, size_t(cut - rest_));
        int fd = openat(dir_, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        err_ = fd < 0 ? errno : 0;
        if (dir_ >= 0)
            close(dir_);
        dir_ = fd < 0 ? AT_FDCWD : fd;
        while (*cut == '/')
            cut++;
        rest_ = cut;
    }

    const char *rest_;
    int dir_ = AT_FDCWD;
    int err_ = 0;
    std::string text_;
};

// ---- extended attribute calls, switchable to a file system without them

ssize_t fake_get(const char *, const char *, void *, size_t)
{
    errno = ENOTSUP;
    return -1;
}

int fake_set(const char *, const char *, const void *, size_t, int)
{
    errno = ENOTSUP;
    return -1;
}

int fake_remove(const char *, const char *)
{
    errno = ENOTSUP;
    return -1;
}

ssize_t (*xattr_get)(const char *, const char *, void *, size_t) = ::getxattr;
int (*xattr_set)(const char *, const char *, const void *, size_t, int) = ::setxattr;
int (*xattr_remove)(const char *, const char *) = ::removexattr;

// The stored flags as attribute bits (H, S, A); none when absent or
// unreadable.
unsigned read_stored(const char *path)
{
    char buf[32];
    AtPath at(path);
    ssize_t n = at.ok() ? xattr_get(at.text(), XATTR_NAME, buf, sizeof buf - 1) : -1;
    if (n <= 0)
        return 0;
    unsigned bits = 0;
    for (ssize_t i = 0; i < n; i++) {
        if (buf[i] == 'H')
            bits |= ATTR_HIDDEN;
        else if (buf[i] == 'S')
            bits |= ATTR_SYSTEM;
        else if (buf[i] == 'A')
            bits |= ATTR_ARCHIVE;
    }
    return bits;
}

int write_stored(const char *path, unsigned bits)
{
    std::string text;
    if (bits & ATTR_HIDDEN)
        text += 'H';
    if (bits & ATTR_SYSTEM)
        text += 'S';
    if (bits & ATTR_ARCHIVE)
        text += 'A';
    AtPath at(path);
    if (!at.ok())
        return errno;
    if (text.empty()) {
        if (xattr_remove(at.text(), XATTR_NAME) == 0 || errno == ENODATA)
            return 0;
        return errno;
    }
    if (xattr_set(at.text(), XATTR_NAME, text.data(), text.size(), 0) != 0)
        return errno;
    return 0;
}

// A name starting with "." (but not "." or ".." themselves) is hidden.
bool dot_name(const char *path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    return base.size() > 1 && base[0] == '.' && base != "..";
}

int decode_wait_status(int status)
{
    if (status == -1)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

int wait_child(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return decode_wait_status(status);
}

// While a child owns the terminal, an interrupt or quit typed there is meant
// for the child; the parent ignores them until the child has ended.
struct IgnoreTerminalSignals {
    struct sigaction old_int {}, old_quit {};
    IgnoreTerminalSignals()
    {
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        sigaction(SIGINT, &ign, &old_int);
        sigaction(SIGQUIT, &ign, &old_quit);
    }
    ~IgnoreTerminalSignals() { restore(); }
    // The dispositions the parent had before: in the parent once the child
    // has ended, and in the child before it runs its program.
    void restore() const
    {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
    }
};

int make_temp(const char *prefix, std::string &out, bool dir)
{
    std::string templ = plat_temp_dir() + (prefix ? prefix : "") + "XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (dir) {
        if (!mkdtemp(buf.data()))
            return errno;
    } else {
        int fd = mkstemp(buf.data());
        if (fd < 0)
            return errno;
        close(fd);
    }
    out = buf.data();
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------

int plat_stat(const char *path, FileStatus &st)
{
    AtPath at(path);
    struct stat s;
    if (!at.ok() || fstatat(at.dir(), at.name(), &s, 0) != 0)
        return errno;
    fill_status(s, st);
    return 0;
}

int plat_lstat(const char *path, FileStatus &st)
{
    AtPath at(path);
    struct stat s;
    if (!at.ok() || fstatat(at.dir(), at.name(), &s, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    fill_status(s, st);
    return 0;
}

int plat_fstat(int fd, FileStatus &st)
{
    struct stat s;
    if (fstat(fd, &s) != 0)
        return errno;
    fill_status(s, st);
    return 0;
}

int plat_is_link(const char *path)
{
    FileStatus st;
    return plat_lstat(path, st) == 0 && S_ISLNK(st.mode) ? 1 : 0;
}

int plat_exists(const char *path)
{
    FileStatus st;
    return plat_lstat(path, st) == 0 ? 1 : 0;
}

void *plat_map_aligned(size_t size, size_t align)
{
    // Mapped with room to spare, then trimmed to the aligned part.
    size_t span = size + align;
    void *p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Pointer arithmetic from the mapping itself, never a pointer made from
    // a number.
    char *start = static_cast<char *>(p);
    size_t skip = (align - reinterpret_cast<uintptr_t>(p) % align) % align;
    char *aligned = start + skip;
    if (skip)
        munmap(start, skip);
    size_t tail = span - skip - size;
    if (tail)
        munmap(aligned + size, tail);
    return aligned;
}

void plat_unmap(void *p, size_t size)
{
    munmap(p, size);
}

const char *plat_error_text(int err)
{
    return std::strerror(err);
}

void PlatFd::reset(int fd)
{
    if (fd_ >= 0 && fd_ != fd)
        ::close(fd_);
    fd_ = fd;
}

int PlatFd::close()
{
    int fd = release();
    return fd < 0 || ::close(fd) == 0 ? 0 : errno;
}

// ---------------------------------------------------------------------------

void plat_fake_no_xattr(bool on)
{
    xattr_get = on ? fake_get : ::getxattr;
    xattr_set = on ? fake_set : ::setxattr;
    xattr_remove = on ? fake_remove : ::removexattr;
}

unsigned plat_record_attrs(const char *path, const FileStatus &st)
{
    unsigned attrs = 0;
    if (S_ISDIR(st.mode))
        attrs |= ATTR_DIR;
    if (!(st.mode & S_IWUSR))
        attrs |= ATTR_READONLY;
    if (dot_name(path))
        attrs |= ATTR_HIDDEN;
    return attrs;
}

unsigned plat_stored_attrs(const char *path, const FileStatus &st)
{
    // A dangling link has only its own record, and no flags of a target.
    return S_ISLNK(st.mode) ? 0 : read_stored(path);
}

unsigned plat_attrs_of(const char *path, const FileStatus &st)
{
    return plat_record_attrs(path, st) | plat_stored_attrs(path, st);
}

int plat_get_attrs(const char *path, unsigned &attrs)
{
    attrs = 0;
    FileStatus st;
    if (plat_stat(path, st) != 0 && plat_lstat(path, st) != 0)
        return errno;
    attrs = plat_attrs_of(path, st);
    return 0;
}

int plat_set_attrs(const char *path, unsigned attrs)
{
    FileStatus s;
    if (plat_stat(path, s) != 0)
        return errno;
    const unsigned flags = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;
    unsigned stored = read_stored(path);
    unsigned wanted = attrs & flags;
    // A dot name is hidden by its name; an H is stored only when it is
    // already there or the name alone would not hide the file.
    if ((wanted & ATTR_HIDDEN) && dot_name(path) && !(stored & ATTR_HIDDEN))
        wanted &= ~ATTR_HIDDEN;

    mode_t mode = s.mode & 07777;
    mode_t target = mode;
    if (attrs & ATTR_READONLY)
        target &= ~mode_t(0222);
    else if (!(mode & S_IWUSR))
        target |= S_IWUSR;

    if (wanted != stored) {
        // Writing a user extended attribute needs write permission.
        mode_t during = mode | S_IWUSR;
        if (during != mode && plat_chmod(path, during) != 0)
            return errno;
        int err = write_stored(path, wanted);
        if (err) {
            if (during != mode)
                plat_chmod(path, mode);
            return err;
        }
        mode = during;
    }
    if (target != mode && plat_chmod(path, target) != 0)
        return errno;
    return 0;
}

void plat_attr_string(unsigned attrs, char out[11])
{
    std::strcpy(out, "----------");
    if (attrs & ATTR_DIR)
        out[0] = 'D';
    if (attrs & ATTR_VOLUME)
        out[1] = 'V';
    if (attrs & ATTR_READONLY)
        out[6] = 'R';
    if (attrs & ATTR_HIDDEN)
        out[7] = 'H';
    if (attrs & ATTR_SYSTEM)
        out[8] = 'S';
    if (attrs & ATTR_ARCHIVE)
        out[9] = 'A';
}

int plat_copy_stored_flags(const char *src, const char *dst)
{
    unsigned flags = read_stored(src);
    if (flags == 0 && read_stored(dst) == 0)
        return 0;
    return write_stored(dst, flags);
}

namespace {

// Every extended attribute of a source onto a target through the three
// calls given (by path or by descriptor); false when the source has none.
// A name this process may not read or set (trusted.* for a user), or a
// target file system without extended attributes, is no failure.
template <class List, class Get, class Set> bool copy_xattrs_with(List list, Get get, Set set)
{
    if (xattr_get == fake_get)
        return false;
    std::vector<char> names(1024);
    ssize_t n;
    while ((n = list(names.data(), names.size())) < 0 && errno == ERANGE)
        names.resize(names.size() * 2);
    if (n <= 0)
        return false;
    std::vector<char> value(4096);
    for (const char *name = names.data(); name < names.data() + n; name += std::strlen(name) + 1) {
        ssize_t v;
        while ((v = get(name, value.data(), value.size())) < 0 && errno == ERANGE)
            value.resize(value.size() * 2);
        if (v >= 0)
            set(name, value.data(), size_t(v));
    }
    return true;
}

} // namespace

int plat_copy_xattrs(const char *src, const char *dst)
{
    AtPath from(src), to(dst);
    if (!from.ok() || !to.ok())
        return errno;
    const char *s = from.text(), *d = to.text();
    copy_xattrs_with([&](char *l, size_t n) { return llistxattr(s, l, n); },
                     [&](const char *k, void *v, size_t n) { return lgetxattr(s, k, v, n); },
                     [&](const char *k, const void *v, size_t n) { lsetxattr(d, k, v, n, 0); });
    return 0;
}

namespace {

// The extended attributes of one open file onto another, as plat_copy_xattrs;
// false when the source has none (one call tells).
bool copy_open_xattrs(int in, int out)
{
    return copy_xattrs_with([&](char *l, size_t n) { return flistxattr(in, l, n); },
                            [&](const char *k, void *v, size_t n) { return fgetxattr(in, k, v, n); },
                            [&](const char *k, const void *v, size_t n) { fsetxattr(out, k, v, n, 0); });
}

void set_open_times(int out, const FileStatus &st)
{
    struct timespec ts[2];
    ts[0].tv_sec = time_t(st.atime);
    ts[0].tv_nsec = st.atime_ns;
    ts[1].tv_sec = time_t(st.mtime);
    ts[1].tv_nsec = st.mtime_ns;
    futimens(out, ts);
}

} // namespace

void plat_preserve_open_to(int in, int out, const FileStatus &st, const FileStatus &now, bool owner)
{
    // Owner first: a change of owner clears the set-id bits the mode puts
    // back. A file made with the right owner already is left as it is.
    bool owned = now.uid == st.uid && now.gid == st.gid;
    if (owner && !owned) {
        int refused = fchown(out, uid_t(st.uid), gid_t(st.gid)); // not an error
        (void)refused;
    }
    // An ACL among the attributes sets the mode's group bits from its mask:
    // the mode goes on after them, so that both agree as on the source.
    bool attrs = copy_open_xattrs(in, out);
    if (attrs || (owner && !owned) || (now.mode & 07777) != (st.mode & 07777))
        fchmod(out, mode_t(st.mode & 07777));
    set_open_times(out, st);
}

int plat_link(const char *existing, const char *path)
{
    AtPath from(existing), to(path);
    if (!from.ok() || !to.ok())
        return errno;
    return linkat(from.dir(), from.name(), to.dir(), to.name(), 0) == 0 ? 0 : errno;
}

int plat_seek_data(int fd, int64_t from, int64_t &data, int64_t &hole)
{
    off_t at = lseek(fd, off_t(from), SEEK_DATA);
    if (at < 0)
        return errno;
    off_t end = lseek(fd, at, SEEK_HOLE);
    hole = end < 0 ? INT64_MAX : int64_t(end);
    // Data that cannot be gone back to is no data to copy.
    if (lseek(fd, at, SEEK_SET) < 0)
        return ENXIO;
    data = int64_t(at);
    return 0;
}

int plat_seek(int fd, int64_t offset)
{
    return lseek(fd, off_t(offset), SEEK_SET) < 0 ? errno : 0;
}

int plat_truncate(int fd, int64_t size)
{
    return ftruncate(fd, off_t(size)) == 0 ? 0 : errno;
}

// ---------------------------------------------------------------------------

int plat_fs_figures(const char *path, FsFigures &fs)
{
    struct statvfs v;
    // An existing directory is asked directly: the copy engine asks once
    // per file, and resolving the whole path each time costs a call per
    // component. Only a missing path needs the walk up to its ancestor.
    AtPath at(path);
    bool direct = path && *path && at.ok() && statvfs(at.text(), &v) == 0;
    std::string p;
    if (!direct) {
        int err = plat_canonical_path(path, p);
        if (err)
            return err;
    }
    while (!direct && statvfs(p.c_str(), &v) != 0) {
        if ((errno != ENOENT && errno != ENOTDIR) || p == "/")
            return errno;
        size_t slash = p.rfind('/');
        p.resize(slash == 0 ? 1 : slash);
    }
    fs.block_size = v.f_frsize ? v.f_frsize : v.f_bsize;
    fs.free_blocks = v.f_bfree;
    fs.avail_blocks = v.f_bavail;
    fs.total_blocks = v.f_blocks;
    return 0;
}

int plat_canonical_path(const char *path, std::string &out)
{
    std::string rest = path ? path : "";
    std::string resolved;
    if (rest.empty() || rest[0] != '/') {
        int err = plat_getcwd(resolved);
        if (err)
            return err;
    }
    if (resolved.empty())
        resolved.push_back('/');
    size_t pos = 0;
    while (pos <= rest.size()) {
        size_t end = rest.find('/', pos);
        if (end == std::string::npos)
            end = rest.size();
        std::string part = rest.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            size_t slash = resolved.rfind('/');
            resolved.resize(slash == 0 ? 1 : slash);
            continue;
        }
        std::string next = resolved;
        if (next != "/")
            next += '/';
        next += part;
        char real[PATH_MAX];
        // The prefix so far is free of links, so ".." above stays lexical;
        // an existing component is resolved, a missing one kept as typed.
        if (realpath(next.c_str(), real))
            resolved = real;
        else
            resolved = next;
    }
    out = resolved;
    return 0;
}

int plat_mkdir(const char *path, unsigned mode)
{
    AtPath at(path);
    return at.ok() && mkdirat(at.dir(), at.name(), mode_t(mode)) == 0 ? 0 : errno;
}

int plat_mkdir_at(int dir, const char *name, unsigned mode)
{
    return mkdirat(dir, name, mode_t(mode)) == 0 ? 0 : errno;
}

int plat_getcwd(std::string &out)
{
    std::vector<char> buf(PATH_MAX);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return errno;
        buf.resize(buf.size() * 2);
    }
    out = buf.data();
    return 0;
}

int plat_chdir(const char *path)
{
    return chdir(path) == 0 ? 0 : errno;
}

// A listing: a stream of the C library, or a descriptor held by the caller
// and read with getdents64 (no second descriptor, no checks of its own).
struct PlatDir {
    DIR *dir = nullptr;
    int fd = -1;
    std::vector<char> buf;
    size_t at = 0, end = 0;
};

namespace {

// The next name of a listing and its listed type, "." and ".." left out;
// null at the end.
const char *next_name(PlatDir *d, unsigned char &type)
{
    for (;;) {
        const char *name;
        if (d->dir) {
            struct dirent *e = readdir(d->dir);
            if (!e)
                return nullptr;
            name = e->d_name;
            type = e->d_type;
        } else {
            if (d->at >= d->end) {
                ssize_t n = getdents64(d->fd, d->buf.data(), d->buf.size());
                if (n <= 0)
                    return nullptr;
                d->at = 0;
                d->end = size_t(n);
            }
            auto *e = reinterpret_cast<struct dirent64 *>(d->buf.data() + d->at);
            d->at += e->d_reclen;
            name = e->d_name;
            type = e->d_type;
        }
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            return name;
    }
}

PlatDir *stream_listing(DIR *d)
{
    if (!d)
        return nullptr;
    PlatDir *listing = new PlatDir;
    listing->dir = d;
    return listing;
}

} // namespace

int plat_open_dir(const char *path, PlatDir *&dir)
{
    dir = nullptr;
    AtPath at(path);
    if (!at.ok())
        return errno;
    if (at.dir() == AT_FDCWD) {
        dir = stream_listing(opendir(path));
        return dir ? 0 : errno;
    }
    PlatFd fd(openat(at.dir(), at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR *d = fd.is_open() ? fdopendir(fd.get()) : nullptr;
    if (!d)
        return errno;
    fd.release();
    dir = stream_listing(d);
    return 0;
}

int plat_open_dir_of(int fd, PlatDir *&dir)
{
    dir = nullptr;
    // From the first name, whatever an earlier listing read.
    if (lseek(fd, 0, SEEK_SET) != 0)
        return errno;
    dir = new PlatDir;
    dir->fd = fd;
    dir->buf.resize(32768);
    return 0;
}

const char *plat_read_dir(PlatDir *dir)
{
    unsigned char type;
    return next_name(dir, type);
}

int plat_dir_lstat(PlatDir *dir, const char *name, FileStatus &st)
{
    struct stat s;
    if (fstatat(dir->dir ? dirfd(dir->dir) : dir->fd, name, &s, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    fill_status(s, st);
    return 0;
}

const char *plat_read_dir(PlatDir *dir, unsigned &type)
{
    unsigned char listed;
    const char *name = next_name(dir, listed);
    switch (listed) {
    case DT_REG: type = MODE_REG; break;
    case DT_DIR: type = MODE_DIR; break;
    case DT_LNK: type = MODE_LINK; break;
    case DT_FIFO: type = MODE_FIFO; break;
    case DT_SOCK: type = MODE_SOCK; break;
    case DT_CHR: type = MODE_CHR; break;
    case DT_BLK: type = MODE_BLK; break;
    default: type = 0; break;
    }
    return name;
}

void plat_close_dir(PlatDir *dir)
{
    if (!dir)
        return;
    if (dir->dir)
        closedir(dir->dir);
    delete dir;
}

// ---------------------------------------------------------------------------

std::string plat_temp_dir()
{
    std::string dir = "/tmp";
    for (const char *name : {"TMPDIR", "TEMP", "TMP"}) {
        const char *v = getenv(name);
        if (v && *v) {
            dir = v;
            break;
        }
    }
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

int plat_make_temp_file(const char *prefix, std::string &out)
{
    return make_temp(prefix, out, false);
}

int plat_make_temp_dir(const char *prefix, std::string &out)
{
    return make_temp(prefix, out, true);
}

bool plat_private_dir(const char *path)
{
    // A trailing "/" would make lstat look through a link.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    struct stat s;
    if (lstat(p.c_str(), &s) != 0 || !S_ISDIR(s.st_mode))
        return false;
    return s.st_uid == geteuid() && (s.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

namespace {

// 0 when all of the bytes were written, else the error.
int write_all(int fd, const char *p, size_t left)
{
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        left -= size_t(n);
    }
    return 0;
}

} // namespace

int plat_replace_file(const char *path, const void *data, size_t length)
{
    // The new contents go to a fresh name beside the file (O_EXCL: nothing
    // planted there is followed), reach the disk, and then take the old
    // name in one step. Until then the old file is whole.
    // Only a regular file (or a link, which is replaced, not followed) is
    // replaced: a device or a directory under that name is left alone.
    struct stat old;
    if (lstat(path, &old) == 0 && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
        return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    std::string tmp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return errno;
    int err = write_all(fd, static_cast<const char *>(data), length);
    if (!err && fsync(fd) != 0)
        err = errno;
    if (close(fd) != 0 && !err)
        err = errno;
    if (!err && rename(tmp.c_str(), path) != 0)
        err = errno;
    if (err)
        unlink(tmp.c_str());
    return err;
}

namespace {

// The file a path names after every link on the way: a link to a missing
// file gives the name that saving creates.
std::string link_target(const char *path)
{
    std::string cur = path;
    for (int hops = 0; hops < 40; hops++) {
        std::string to;
        if (plat_readlink(cur.c_str(), to) != 0)
            return cur;
        if (to.empty() || to[0] == '/') {
            cur = to;
            continue;
        }
        size_t slash = cur.rfind('/');
        if (slash == std::string::npos)
            cur = to;
        else
            cur.replace(slash + 1, std::string::npos, to);
    }
    return cur;
}

std::string dir_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t new_file_mode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Room for the whole text first, so that a full disk fails before the old
// contents are touched; file systems without reservation go on without it.
int rewrite_in_place(const std::string &path, const char *data, size_t length)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, new_file_mode());
    if (fd < 0)
        return errno;
    int err = length ? posix_fallocate(fd, 0, off_t(length)) : 0;
    if (err == EOPNOTSUPP || err == EINVAL)
        err = 0;
    if (!err && lseek(fd, 0, SEEK_SET) < 0)
        err = errno;
    if (!err)
        err = write_all(fd, data, length);
    if (!err && ftruncate(fd, off_t(length)) != 0)
        err = errno;
    if (!err && fsync(fd) != 0)
        err = errno;
    if (close(fd) != 0 && !err)
        err = errno;
    return err;
}

// 0 when the temporary file took the text and its place; -1 when no
// temporary file can serve (the caller rewrites in place); else the error.
int replace_through_temp(const std::string &path, const struct stat *old, const char *data,
                         size_t length)
{
    std::string dir = dir_of(path);
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return -1;
    int err = 0;
    if (old && fchown(fd, old->st_uid, old->st_gid) != 0)
        err = -1; // the new file could not keep the owner: rewrite in place
    if (!err && fchmod(fd, old ? old->st_mode & 07777 : new_file_mode()) != 0)
        err = errno;
    if (!err)
        err = write_all(fd, data, length);
    if (!err && fsync(fd) != 0)
        err = errno;
    if (close(fd) != 0 && !err)
        err = errno;
    if (!err && rename(tmp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err)
        unlink(tmp.c_str());
    return err;
}

} // namespace

int plat_save_file(const char *path, const void *data, size_t length)
{
    std::string target = link_target(path);
    const char *bytes = static_cast<const char *>(data);
    struct stat old;
    bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    if (!exists && errno != ENOENT)
        return errno;
    if (!exists || old.st_nlink <= 1) {
        int err = replace_through_temp(target, exists ? &old : nullptr, bytes, length);
        if (err >= 0)
            return err;
    }
    return rewrite_in_place(target, bytes, length);
}

// ---------------------------------------------------------------------------

std::string plat_shell_quote(const char *text)
{
    static const char safe[] = "_./,+-=:@%";
    bool plain = true;
    for (const char *p = text; *p && plain; p++) {
        unsigned char c = *p;
        plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::strchr(safe, c) != nullptr;
    }
    if (plain)
        return text;
    std::string out = "'";
    for (const char *p = text; *p; p++) {
        if (*p == '\'')
            out += "'\\''";
        else
            out += *p;
    }
    out += '\'';
    return out;
}

FILE *plat_open_pipe(const char *command)
{
    return popen(command, "r");
}

int plat_close_pipe(FILE *pipe)
{
    return decode_wait_status(pclose(pipe));
}

int plat_read_command(const char *command, std::string &out)
{
    out.clear();
    FILE *p = plat_open_pipe(command);
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    return plat_close_pipe(p);
}

int plat_system(const char *command)
{
    const char *const argv[] = {PLAT_SHELL, "-c", command, nullptr};
    return plat_run(argv);
}

int plat_run(const char *const argv[], const char *stdout_path)
{
    fflush(nullptr);
    IgnoreTerminalSignals guard;
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        guard.restore();
        if (stdout_path) {
            int fd = open(stdout_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0)
                _exit(127);
            dup2(fd, 1);
            close(fd);
        }
        execvp(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    return wait_child(pid);
}

int plat_program_path(std::string &out)
{
    return plat_readlink("/proc/self/exe", out);
}

bool plat_is_program(const char *path)
{
    struct stat s;
    return stat(path, &s) == 0 && S_ISREG(s.st_mode) && access(path, X_OK) == 0;
}

int plat_find_program(const char *name, std::string &out)
{
    // The default of execvp, which runs what is found here otherwise.
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/bin:/usr/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        // An empty entry is the current directory.
        std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        at = end + 1;
        std::string candidate = dir + "/" + name;
        if (plat_is_program(candidate.c_str())) {
            out = candidate;
            return 0;
        }
    }
    return ENOENT;
}

namespace {

struct Reader {
    FILE *out;
    pid_t pid;
};
std::vector<Reader> readers;

// The child end of a reader: output into the pipe, nothing in, errors gone.
// An exec failure is written to report, which closes on a successful exec.
[[noreturn]] void exec_reader(const char *const argv[], int out, int report)
{
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 2);
        close(null);
    }
    dup2(out, 1);
    close(out);
    execvp(argv[0], const_cast<char *const *>(argv));
    int err = errno;
    if (write(report, &err, sizeof err) < 0)
        _exit(127);
    _exit(127);
}

} // namespace

int plat_open_reader(const char *const argv[], FILE *&out)
{
    out = nullptr;
    int data[2], report[2];
    if (pipe2(data, O_CLOEXEC) != 0)
        return errno;
    if (pipe2(report, O_CLOEXEC) != 0) {
        int err = errno;
        close(data[0]);
        close(data[1]);
        return err;
    }
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0)
        exec_reader(argv, data[1], report[1]);
    close(data[1]);
    close(report[1]);
    int err = pid < 0 ? errno : 0;
    bool failed = pid < 0;
    if (!failed) {
        ssize_t n;
        while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
        }
        failed = n > 0;
    }
    close(report[0]);
    out = failed ? nullptr : fdopen(data[0], "r");
    if (!out) {
        err = err ? err : errno;
        close(data[0]);
        if (pid > 0)
            wait_child(pid);
        return err;
    }
    readers.push_back({out, pid});
    return 0;
}

int plat_close_reader(FILE *out)
{
    for (size_t i = 0; i < readers.size(); i++) {
        if (readers[i].out != out)
            continue;
        pid_t pid = readers[i].pid;
        readers.erase(readers.begin() + long(i));
        fclose(out);
        return wait_child(pid);
    }
    return -1;
}

int plat_stop_reader(FILE *out)
{
    for (const Reader &r : readers)
        if (r.out == out)
            kill(r.pid, SIGTERM);
    return plat_close_reader(out);
}

const int PLAT_NOT_READY = EAGAIN;

int plat_read_wait(int fd, void *buf, int n, int timeout_ms, int &got)
{
    got = 0;
    struct pollfd p = {fd, POLLIN, 0};
    int ready;
    while ((ready = poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
    }
    if (ready <= 0)
        return ready < 0 ? errno : PLAT_NOT_READY;
    ssize_t r;
    while ((r = read(fd, buf, size_t(n))) < 0 && errno == EINTR) {
    }
    if (r < 0)
        return errno;
    got = int(r);
    return 0;
}

// ---------------------------------------------------------------------------

unsigned plat_uid()
{
    return getuid();
}

unsigned plat_gid()
{
    return getgid();
}

std::string plat_user_name(unsigned uid)
{
    struct passwd *pw = getpwuid(uid_t(uid));
    return pw && pw->pw_name ? pw->pw_name : std::to_string(uid);
}

std::string plat_group_name(unsigned gid)
{
    struct group *gr = getgrgid(gid_t(gid));
    return gr && gr->gr_name ? gr->gr_name : std::to_string(gid);
}

namespace {

// A whole decimal number that fits an id.
bool decimal_id(const char *text, unsigned &id)
{
    if (!text || !*text)
        return false;
    unsigned long v = 0;
    for (const char *p = text; *p; p++) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + unsigned(*p - '0');
        if (v > 0xFFFFFFFEul)
            return false;
    }
    id = unsigned(v);
    return true;
}

} // namespace

int plat_user_id(const char *text, unsigned &uid)
{
    if (struct passwd *pw = text && *text ? getpwnam(text) : nullptr) {
        uid = unsigned(pw->pw_uid);
        return 0;
    }
    return decimal_id(text, uid) ? 0 : EINVAL;
}

int plat_group_id(const char *text, unsigned &gid)
{
    if (struct group *gr = text && *text ? getgrnam(text) : nullptr) {
        gid = unsigned(gr->gr_gid);
        return 0;
    }
    return decimal_id(text, gid) ? 0 : EINVAL;
}

int plat_user_home(const char *name, std::string &out)
{
    struct passwd *pw = getpwnam(name);
    if (!pw || !pw->pw_dir)
        return ENOENT;
    out = pw->pw_dir;
    return 0;
}

std::string plat_host_name()
{
    char buf[HOST_NAME_MAX + 1] = "";
    if (gethostname(buf, sizeof buf) != 0)
        return "";
    buf[HOST_NAME_MAX] = '\0';
    return buf;
}

int plat_set_env(const char *name, const char *value)
{
    return setenv(name, value, 1) == 0 ? 0 : errno;
}

int plat_unset_env(const char *name)
{
    return unsetenv(name) == 0 ? 0 : errno;
}

// ---------------------------------------------------------------------------
// Files for the copy and erase engine

int plat_open_stream(const char *path, const char *mode, FILE *&out)
{
    out = std::fopen(path, mode);
    return out ? 0 : errno;
}

int plat_fd_stream(PlatFd &fd, const char *mode, FILE *&out)
{
    out = fdopen(fd.get(), mode);
    if (!out)
        return errno;
    fd.release();
    return 0;
}

int plat_flush(FILE *stream)
{
    if (std::fflush(stream) == 0 && !std::ferror(stream))
        return 0;
    return errno ? errno : EIO;
}

namespace {

// A descriptor the system opened (or -1) into fd: 0 or the error.
int take_fd(int opened, PlatFd &fd)
{
    fd.reset(opened);
    return opened >= 0 ? 0 : errno;
}

// openat on a path of any length.
int open_path(const char *path, int flags, PlatFd &fd, unsigned mode = 0)
{
    AtPath at(path);
    if (!at.ok()) {
        fd.reset();
        return errno;
    }
    return take_fd(openat(at.dir(), at.name(), flags, mode_t(mode)), fd);
}

// Leaves the blocking open flag off a descriptor opened without blocking,
// when it is a regular file; EINVAL for anything else.
int regular_only(PlatFd &fd, int64_t *size)
{
    struct stat st;
    int err = fstat(fd.get(), &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (err) {
        fd.reset();
        return err;
    }
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (size)
        *size = st.st_size;
    return 0;
}

} // namespace

int plat_open_read(const char *path, PlatFd &fd)
{
    return open_path(path, O_RDONLY | O_CLOEXEC, fd);
}

int plat_open_regular(const char *path, bool update, PlatFd &fd, int64_t &size)
{
    int err = take_fd(open(path, (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC), fd);
    return err ? err : regular_only(fd, &size);
}

int plat_read_regular(const char *path, int64_t max, std::string &out)
{
    PlatFd fd;
    int64_t size = 0;
    if (int err = plat_open_regular(path, false, fd, size))
        return err;
    if (size > max)
        return EFBIG;
    out.clear();
    char buf[65536];
    for (;;) {
        int got = 0;
        if (int err = plat_read_at(fd.get(), buf, int(sizeof buf), int64_t(out.size()), got))
            return err;
        if (got == 0)
            return 0;
        out.append(buf, size_t(got));
        // A file that grew past max since its status was read.
        if (int64_t(out.size()) > max)
            return EFBIG;
    }
}

int plat_read_at(int fd, void *buf, int n, int64_t off, int &got)
{
    char *dst = static_cast<char *>(buf);
    got = 0;
    while (got < n) {
        ssize_t r = pread(fd, dst + got, size_t(n - got), off_t(off + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return errno;
        if (r == 0)
            break;
        got += int(r);
    }
    return 0;
}

int plat_write_at(int fd, const void *buf, size_t n, int64_t off)
{
    const char *src = static_cast<const char *>(buf);
    size_t done = 0;
    while (done < n) {
        ssize_t w = pwrite(fd, src + done, n - done, off_t(off + int64_t(done)));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return w < 0 ? errno : EIO;
        done += size_t(w);
    }
    return 0;
}

int plat_open_write_new(const char *path, unsigned mode, PlatFd &fd)
{
    return open_path(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, fd, mode);
}

int plat_open_dir_fd(const char *path, PlatFd &fd)
{
    return open_path(path, O_PATH | O_DIRECTORY | O_CLOEXEC, fd);
}

int plat_open_list(const char *path, PlatFd &fd)
{
    return open_path(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, fd);
}

int plat_open_subdir(int dir, const char *name, PlatFd &fd)
{
    return take_fd(openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), fd);
}

int plat_open_dir_read(const char *path, PlatFd &fd)
{
    return open_path(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, fd);
}

int plat_open_read_at(int dir, const char *name, PlatFd &fd)
{
    return take_fd(openat(dir, name, O_RDONLY | O_CLOEXEC), fd);
}

int plat_open_file_at(int dir, const char *name, FILE *&out)
{
    out = nullptr;
    PlatFd fd;
    int err = take_fd(openat(dir, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC), fd);
    if (!err)
        err = regular_only(fd, nullptr);
    return err ? err : plat_fd_stream(fd, "rb", out);
}

// O_NONBLOCK keeps a FIFO from blocking the open; it changes nothing in
// the reads of a regular file, so it is left on.
int plat_open_regular_at(int dir, const char *name, PlatFd &fd, int64_t &size)
{
    int got = openat(dir, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (got < 0)
        return errno;
    PlatFd held(got);
    struct stat st;
    if (fstat(got, &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    size = st.st_size;
    fd = std::move(held);
    return 0;
}

int plat_open_write_new_at(int dir, const char *name, unsigned mode, PlatFd &fd)
{
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    return take_fd(openat(dir, name, flags, mode_t(mode)), fd);
}

int plat_open_new_at(int dir, const char *name, unsigned mode, PlatFd &fd)
{
    int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    return take_fd(openat(dir, name, flags, mode_t(mode)), fd);
}

int plat_lstat_at(int dir, const char *name, FileStatus &st)
{
    struct stat s;
    if (fstatat(dir, name, &s, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    fill_status(s, st);
    return 0;
}

namespace {

// The errors of a call that cannot move bytes between this pair of files at
// all (as opposed to a failure of the copy itself).
bool way_refused(int err)
{
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF ||
           err == EPERM;
}

int read_write_chunk(int in, int out, char *buf, size_t size, int64_t &copied)
{
    copied = 0;
    ssize_t got;
    do
        got = read(in, buf, size);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return errno;
    ssize_t done = 0;
    while (done < got) {
        ssize_t w = write(out, buf + done, size_t(got - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return w < 0 ? errno : ENOSPC;
        done += w;
    }
    copied = got;
    return 0;
}

// The count of a call that moved bytes (or -1) into copied: 0 or the error.
int took(ssize_t n, int64_t &copied)
{
    copied = n < 0 ? 0 : int64_t(n);
    return n < 0 ? errno : 0;
}

} // namespace

int plat_copy_chunk_by(int in, int out, char *buf, size_t size, CopyWay &way, int64_t &copied)
{
    // copy_file_range keeps the bytes in the kernel; file systems or kernels
    // that cannot do it for this pair refuse, and sendfile (still inside the
    // kernel, across file systems too) or the plain read and write take over.
    if (way == CopyWay::kernel_copy) {
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, size, 0);
        if (n >= 0 || !way_refused(errno))
            return took(n, copied);
        way = CopyWay::send_file;
    }
    if (way == CopyWay::send_file) {
        ssize_t n = sendfile(out, in, nullptr, size);
        if (n >= 0 || (errno != EINVAL && errno != ENOSYS))
            return took(n, copied);
        way = CopyWay::read_write;
    }
    return read_write_chunk(in, out, buf, size, copied);
}

int plat_copy_chunk(int in, int out, char *buf, size_t size, int64_t &copied)
{
    CopyWay way = CopyWay::kernel_copy;
    return plat_copy_chunk_by(in, out, buf, size, way, copied);
}

int plat_unlink(const char *path)
{
    AtPath at(path);
    return at.ok() && unlinkat(at.dir(), at.name(), 0) == 0 ? 0 : errno;
}

int plat_rmdir(const char *path)
{
    AtPath at(path);
    return at.ok() && unlinkat(at.dir(), at.name(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int plat_rename(const char *from, const char *to)
{
    AtPath a(from), b(to);
    if (!a.ok() || !b.ok())
        return errno;
    return renameat(a.dir(), a.name(), b.dir(), b.name()) == 0 ? 0 : errno;
}

int plat_rename_new(const char *from, const char *to)
{
    AtPath a(from), b(to);
    if (!a.ok() || !b.ok())
        return errno;
    if (renameat2(a.dir(), a.name(), b.dir(), b.name(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: the check just before is all there is.
    struct stat s;
    if (fstatat(b.dir(), b.name(), &s, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return EEXIST;
    }
    return renameat(a.dir(), a.name(), b.dir(), b.name()) == 0 ? 0 : errno;
}

int plat_mkfifo(const char *path, unsigned mode)
{
    AtPath at(path);
    return at.ok() && mkfifoat(at.dir(), at.name(), mode_t(mode)) == 0 ? 0 : errno;
}

int plat_symlink(const char *target, const char *path)
{
    AtPath at(path);
    return at.ok() && symlinkat(target, at.dir(), at.name()) == 0 ? 0 : errno;
}

int plat_readlink(const char *path, std::string &out)
{
    AtPath at(path);
    if (!at.ok())
        return errno;
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlinkat(at.dir(), at.name(), buf.data(), buf.size());
        if (n < 0)
            return errno;
        if (size_t(n) < buf.size()) {
            out.assign(buf.data(), size_t(n));
            return 0;
        }
        buf.resize(buf.size() * 2);
    }
}

int plat_chmod(const char *path, unsigned mode)
{
    AtPath at(path);
    return at.ok() && fchmodat(at.dir(), at.name(), mode_t(mode), 0) == 0 ? 0 : errno;
}

int plat_lchown(const char *path, unsigned uid, unsigned gid)
{
    AtPath at(path);
    return at.ok() && fchownat(at.dir(), at.name(), uid_t(uid), gid_t(gid), AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int plat_set_times(const char *path, const FileStatus &st, bool nofollow)
{
    struct timespec ts[2];
    ts[0].tv_sec = time_t(st.atime);
    ts[0].tv_nsec = st.atime_ns;
    ts[1].tv_sec = time_t(st.mtime);
    ts[1].tv_nsec = st.mtime_ns;
    AtPath at(path);
    return at.ok() && utimensat(at.dir(), at.name(), ts, nofollow ? AT_SYMLINK_NOFOLLOW : 0) == 0 ? 0 : errno;
}

// ---------------------------------------------------------------------------
// Watching a directory

namespace {

// The reports of a directory's own entries, and of the directory itself.
constexpr uint32_t WATCH_ENTRY_EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                        IN_CLOSE_WRITE;
constexpr uint32_t WATCH_SELF_EVENTS = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
// In the parent: the directory's name removed or renamed, or the parent
// itself moved, which takes the path away too.
constexpr uint32_t WATCH_PARENT_EVENTS = IN_DELETE | IN_MOVED_FROM | IN_MOVE_SELF;

unsigned watch_bits(const struct inotify_event &e, const char *name, const PlatWatch &w)
{
    if (e.mask & IN_Q_OVERFLOW)
        return WATCH_LOST;
    if (e.wd == w.dir) {
        unsigned bits = (e.mask & WATCH_ENTRY_EVENTS) ? WATCH_CHANGED : 0;
        return bits | ((e.mask & WATCH_SELF_EVENTS) ? WATCH_GONE : 0);
    }
    if (e.wd != w.parent || w.parent < 0)
        return 0;
    if (e.mask & IN_MOVE_SELF)
        return WATCH_GONE;
    return (e.mask & (IN_DELETE | IN_MOVED_FROM)) && e.len > 0 && w.name == name ? WATCH_GONE : 0;
}

} // namespace

int plat_watch_open(PlatFd &fd)
{
    int got = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (got < 0)
        return errno;
    fd.reset(got);
    return 0;
}

int plat_watch_add(int fd, const char *path, PlatWatch &w)
{
    w = PlatWatch();
    // Reports of entries already unlinked (a file still open elsewhere)
    // say nothing about the listing.
    w.dir = inotify_add_watch(fd, path, WATCH_ENTRY_EVENTS | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                            IN_EXCL_UNLINK);
    if (w.dir < 0)
        return errno;
    std::string canon;
    if (plat_canonical_path(path, canon) != 0 || canon == "/")
        return 0;
    size_t slash = canon.rfind('/');
    w.name = canon.substr(slash + 1);
    std::string parent = slash == 0 ? "/" : canon.substr(0, slash);
    // Without the parent's watch (a parent that cannot be read) a move is
    // still seen, a removal only by the entries it takes with it.
    w.parent = inotify_add_watch(fd, parent.c_str(), WATCH_PARENT_EVENTS | IN_ONLYDIR);
    return 0;
}

void plat_watch_remove(int fd, PlatWatch &w)
{
    if (w.dir >= 0)
        inotify_rm_watch(fd, w.dir);
    if (w.parent >= 0)
        inotify_rm_watch(fd, w.parent);
    w = PlatWatch();
}

int plat_watch_read(int fd, const PlatWatch &w, unsigned &what)
{
    alignas(struct inotify_event) char buf[16384];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN ? 0 : errno;
        if (n == 0)
            return 0;
        for (ssize_t at = 0; at < n;) {
            struct inotify_event e;
            std::memcpy(&e, buf + at, sizeof e);
            what |= watch_bits(e, buf + at + sizeof e, w);
            at += ssize_t(sizeof e) + ssize_t(e.len);
        }
    }
}

int plat_can_write(const char *path)
{
    struct stat s;
    if (stat(path, &s) == 0) {
        if (S_ISDIR(s.st_mode))
            return EISDIR;
        return access(path, W_OK) == 0 ? 0 : errno;
    }
    if (errno != ENOENT)
        return errno;
    const char *slash = std::strrchr(path, '/');
    std::string dir = slash ? std::string(path, size_t(slash - path) + 1) : std::string(".");
    return access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

int plat_divert_stdout(FILE *&kept)
{
    kept = nullptr;
    int copy = fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (copy < 0)
        return errno;
    int tty = open("/dev/tty", O_WRONLY | O_CLOEXEC);
    if (tty < 0) {
        int err = errno;
        close(copy);
        return err;
    }
    fflush(stdout);
    // dup2 leaves close-on-exec off: the commands started get the terminal.
    int moved = dup2(tty, 1);
    int err = errno;
    close(tty);
    if (moved < 0) {
        close(copy);
        return err;
    }
    kept = fdopen(copy, "w");
    if (kept)
        return 0;
    err = errno;
    close(copy);
    return err;
}
