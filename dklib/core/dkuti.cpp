#include "dkuti.h"

#include "dkstring.h"
#include "fatal.h"
#include "platform.h"
#include "regexp.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// ---------------------------------------------------------------------------
// CRC-32

namespace {

struct Crc32Table {
    uint32_t v[256];
    constexpr Crc32Table() : v()
    {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            v[n] = c;
        }
    }
};

constexpr Crc32Table crc_table;

uint32_t crc32_run(uint32_t crc, const unsigned char *p, size_t n)
{
    for (size_t i = 0; i < n; i++)
        crc = (crc >> 8) ^ crc_table.v[(crc ^ p[i]) & 0xFF];
    return crc;
}

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

} // namespace

uint32_t crc32_update(uint32_t crc, unsigned char byte)
{
    return (crc >> 8) ^ crc_table.v[(crc ^ byte) & 0xFF];
}

uint32_t crc32_buffer(const void *bytes, size_t length)
{
    return ~crc32_run(0xFFFFFFFFu, static_cast<const unsigned char *>(bytes), length);
}

int64_t crc32_file(const char *path, int block_size)
{
    FilePtr f(std::fopen(path, "rb"));
    if (!f)
        return -1;
    if (block_size <= 0)
        return -1;
    std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[size_t(block_size)]);
    if (!buf)
        return -1;
    uint32_t crc = 0xFFFFFFFFu;
    for (;;) {
        size_t n = std::fread(buf.get(), 1, size_t(block_size), f.get());
        crc = crc32_run(crc, buf.get(), n);
        if (n < size_t(block_size))
            break;
    }
    uint32_t sum = ~crc;
    return sum;
}

// ---------------------------------------------------------------------------
// Files and paths

int64_t file_size(const char *path)
{
    FileStatus st;
    return plat_stat(path, st) == 0 ? st.size : -1;
}

int64_t open_file_size(FILE *file)
{
    if (!file)
        return -1;
    off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    off_t size = ftello(file);
    if (fseeko(file, here, SEEK_SET) != 0)
        return -1;
    return size;
}

int is_dir(const char *path)
{
    FileStatus st;
    return path && plat_stat(path, st) == 0 && mode_is_dir(st.mode) ? 1 : 0;
}

int is_link(const char *path)
{
    return path ? plat_is_link(path) : 0;
}

int make_path(const char *path, unsigned mode)
{
    std::string tmp = path ? path : "";
    if (tmp.empty() || tmp.back() != '/')
        tmp += '/';
    // The longest prefix that exists already.
    long l = long(tmp.size()) - 1;
    while (l >= 0) {
        DK_ASSERT_TEXT(l < 0 || tmp[size_t(l)] == '/', "l < 0 || tmp[l] == '/'");
        if (plat_exists(tmp.substr(0, size_t(l) + 1).c_str()))
            break;
        l = l == 0 ? -1 : long(tmp.rfind('/', size_t(l) - 1));
        if (l == long(std::string::npos))
            l = -1;
    }
    for (size_t k = tmp.find('/', size_t(l + 1)); k != std::string::npos; k = tmp.find('/', k + 1)) {
        // An empty component ("a//b") or the root names nothing new.
        if (k == 0 || tmp[k - 1] == '/')
            continue;
        std::string dir = tmp.substr(0, k);
        int err = plat_mkdir(dir.c_str(), mode);
        if (err && !(err == EEXIST && is_dir(dir.c_str())))
            return err;
    }
    return 0;
}

int canonical_path(const char *path, String &out)
{
    std::string s;
    int err = plat_canonical_path(path, s);
    if (err == 0)
        out = s.c_str();
    return err;
}

int save_block(const char *path, const void *bytes, int length)
{
    uint32_t crc = crc32_buffer(bytes, size_t(length));
    unsigned char tail[4] = {uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)};
    std::string data(static_cast<const char *>(bytes), size_t(length));
    data.append(reinterpret_cast<const char *>(tail), 4);
    return plat_replace_file(path, data.data(), data.size()) == 0 ? 0 : 1;
}

int load_block(const char *path, void *bytes, int length)
{
    FilePtr f(std::fopen(path, "rb"));
    if (!f)
        return 1;
    std::vector<unsigned char> data(static_cast<size_t>(length));
    unsigned char tail[4] = {0, 0, 0, 0};
    int failed = 0;
    size_t got = std::fread(data.data(), 1, data.size(), f.get());
    if (got != data.size())
        failed++;
    if (std::fread(tail, 1, 4, f.get()) != 4)
        failed++;
    uint32_t stored = uint32_t(tail[0]) | uint32_t(tail[1]) << 8 | uint32_t(tail[2]) << 16 |
                      uint32_t(tail[3]) << 24;
    if (stored != crc32_buffer(data.data(), got))
        failed++;
    if (failed == 0)
        std::memcpy(bytes, data.data(), data.size());
    return failed;
}

int listing_status(const char *entry_path, FileStatus &st)
{
    return plat_lstat(entry_path, st);
}

String rc_dir(const char *name)
{
    const char *home = std::getenv("HOME");
    std::string dir = home && *home ? home : "/tmp/";
    for (char &c : dir)
        if (c == '\\')
            c = '/';
    if (dir.back() != '/')
        dir += '/';
    const char *prefix = std::getenv("RC_PREFIX");
    if (prefix) {
        dir += prefix;
        if (dir.back() != '/')
            dir += '/';
    }
    if (name && *name) {
        if (!prefix)
            dir += '_';
        dir += name;
        if (dir.back() != '/')
            dir += '/';
    }
    if (dir.size() > 511)
        dir.resize(511);
    // Made private: without HOME it lies in the shared /tmp.
    make_path(dir.c_str(), 0700);
    return String(dir.c_str());
}

namespace {

// One name of a directory with the lstat record read while the directory
// was open (err the error number when that failed).
struct Listed {
    std::string name;
    FileStatus st;
    int err;
};

// The record of the entry n of the open directory d, as listed.
void take_record(PlatDir *d, const char *n, unsigned type, bool type_only, Listed &l)
{
    // With type_only the listing's type serves where it tells one.
    if (type_only && type)
        l.st.mode = type;
    else
        l.err = plat_dir_lstat(d, n, l.st);
}

// The names of an open listing and their records, the listing closed
// again. The record is asked for by name inside the open directory, which
// spares the system a walk along the whole path for every entry.
void read_listing(PlatDir *d, std::vector<Listed> &names, bool type_only)
{
    unsigned type = 0;
    while (const char *n = plat_read_dir(d, type)) {
        names.push_back({n, FileStatus{}, 0});
        take_record(d, n, type, type_only, names.back());
    }
    plat_close_dir(d);
}

// The names of the directory at a path (dir ends with "/"), and in `id`
// the record of the directory that was read; 0 or the error that kept it
// from being read.
int read_names(const std::string &dir, std::vector<Listed> &names, bool type_only, FileStatus &id)
{
    PlatDir *d;
    if (int err = plat_open_dir(dir.c_str(), d))
        return err;
    if (plat_dir_lstat(d, ".", id) != 0)
        id = FileStatus{};
    read_listing(d, names, type_only);
    return 0;
}

bool same_file(const FileStatus &a, const FileStatus &b)
{
    return a.dev == b.dev && a.ino == b.ino;
}

} // namespace

// The directories from the walk's root down to the one being walked. Each
// is opened by its name in the one above, never through a link, when it is
// first needed. Only the innermost few stay open (a deep tree would use up
// the descriptors); an outer one closed meanwhile is opened again through
// ".." of the one below it, or else from the levels above it, and taken
// only when it is the same directory (device and inode) as before.
class DirChain {
public:
    static constexpr size_t MAX_OPEN = 16;

    explicit DirChain(const std::string &root) { push(root, FileStatus{}); }
    DirChain(const DirChain &) = delete;
    DirChain &operator=(const DirChain &) = delete;

    size_t top() const { return levels_.size() - 1; }
    bool is_open(size_t level) const { return levels_[level].fd.is_open(); }
    const std::string &name(size_t level) const { return levels_[level].name; }

    // st: the directory's record as listed (type bits only will do).
    void push(const std::string &name, const FileStatus &st)
    {
        levels_.push_back({name, st, PlatFd(), false});
    }

    void pop()
    {
        Level child = std::move(levels_.back());
        levels_.pop_back();
        Level &up = levels_.back();
        PlatFd parent;
        if (!up.fd.is_open() && up.opened && child.fd.is_open() &&
            plat_open_subdir(child.fd.get(), "..", parent) == 0)
            take(up, parent);
        if (child.fd.is_open())
            open_--;
    }

    // The descriptor of a level, opened if need be; -1 when it cannot be,
    // with err the reason.
    int fd(size_t level, int &err)
    {
        Level &l = levels_[level];
        err = 0;
        if (l.fd.is_open())
            return l.fd.get();
        PlatFd got;
        err = level == 0 ? plat_open_list(l.name.c_str(), got) : open_in(level - 1, l.name, got);
        if (!err)
            err = take(l, got);
        if (err)
            return -1;
        l.opened = true;
        close_outer(level);
        return l.fd.get();
    }

    int fd(size_t level)
    {
        int err;
        return fd(level, err);
    }

private:
    struct Level {
        std::string name;
        FileStatus id; // device and inode once known
        PlatFd fd;
        bool opened;
    };

    int open_in(size_t level, const std::string &name, PlatFd &got)
    {
        int err;
        int dir = fd(level, err);
        return dir < 0 ? err : plat_open_subdir(dir, name.c_str(), got);
    }

    // fd becomes the level's own when it is the directory the level was
    // (ESTALE when it is another).
    int take(Level &l, PlatFd &fd)
    {
        FileStatus now;
        if (l.opened && l.id.ino && (plat_fstat(fd.get(), now) != 0 || !same_file(now, l.id)))
            return ESTALE;
        l.fd = std::move(fd);
        open_++;
        return 0;
    }

    // Closes the outermost open levels (never the root, nor `keep`, just
    // opened for the caller) while too many are open; each keeps its device
    // and inode to be recognised again.
    void close_outer(size_t keep)
    {
        for (size_t i = 1; open_ > MAX_OPEN + 1 && i < levels_.size(); i++) {
            Level &l = levels_[i];
            if (i == keep || !l.fd.is_open())
                continue;
            FileStatus now;
            if (!l.id.ino && plat_fstat(l.fd.get(), now) == 0)
                l.id = now;
            l.fd.reset();
            open_--;
        }
    }

    std::vector<Level> levels_;
    size_t open_ = 0;
};

int WalkPlace::dir() const
{
    return level_ < 0 ? PLAT_AT_CWD : chain_->fd(size_t(level_));
}

namespace {

class ReadAhead;

// What one walk keeps from its start to its end.
struct Walk {
    std::string root;
    const WalkCallback &cb;
    ReadAhead *ahead;
    bool type_only;
    DirChain chain;

    // The callback for an entry named name in the chain's level (-1: the
    // root itself, named by its path).
    WalkAnswer call(const std::string &path, const FileStatus &st, bool link, WalkEvent kind, int level,
                    const char *name, int err = 0)
    {
        return cb(WalkEntry{root.c_str(), path.c_str(), st, link, kind, WalkPlace(&chain, level, name), err});
    }
};

WalkAnswer walk_level(Walk &w, const std::string &entry, const Listed *listed, int depth);

// Reads listings of directories the walk will come to, on a few threads,
// while the walk is busy elsewhere. The walk itself stays in one thread and
// in its order; it takes a listing that was read ahead and reads any other
// itself. Subdirectories are queued
// last in, first out, which is the order a depth-first walk needs them.
class ReadAhead {
public:
    // Listings read ahead and not yet taken stay below this number.
    static constexpr size_t MAX_WAITING = 4096;

    explicit ReadAhead(bool type_only) : type_only_(type_only)
    {
        unsigned n = std::thread::hardware_concurrency();
        n = n < 2 ? 2 : n > 8 ? 8 : n;
        for (unsigned i = 0; i < n; i++)
            workers_.emplace_back([this] { work(); });
    }
    ~ReadAhead()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            stopping_ = true;
        }
        work_cv_.notify_all();
        for (std::thread &t : workers_)
            t.join();
    }
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Queues the listings of dirs (the first is taken first); one lock and
    // at most one wake-up for all of them.
    void want(std::vector<std::string> &dirs)
    {
        std::lock_guard<std::mutex> lock(m_);
        bool added = false;
        for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) {
            if (slots_.size() >= MAX_WAITING || slots_.count(*it))
                continue;
            slots_.emplace(*it, std::make_shared<Slot>());
            queue_.push_back(std::move(*it));
            added = true;
        }
        // Waking costs a system call: only when a worker sleeps.
        if (added && idle_)
            dirs.size() > 1 ? work_cv_.notify_all() : work_cv_.notify_one();
    }

    // True with the listing read ahead of the directory st (its record as
    // the walk listed it); false when the caller reads it. A listing not
    // read yet is never waited for (its reader may be held up by the
    // system), and one that failed, or that came from another directory
    // than the walk's (the path led elsewhere meanwhile), the walk reads
    // itself through its own chain.
    bool take(const std::string &dir, const FileStatus &st, std::vector<Listed> &names)
    {
        std::lock_guard<std::mutex> lock(m_);
        auto it = slots_.find(dir);
        if (it == slots_.end())
            return false;
        std::shared_ptr<Slot> slot = it->second;
        slots_.erase(it);
        slot->started = true; // a worker that has not begun leaves it
        if (!slot->done || !slot->ok || (st.ino && !same_file(slot->id, st)))
            return false;
        names = std::move(slot->names);
        return true;
    }

private:
    struct Slot {
        bool started = false, done = false, ok = false;
        FileStatus id;
        std::vector<Listed> names;
    };

    void work()
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            idle_++;
            work_cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            idle_--;
            if (stopping_)
                return;
            std::string dir = std::move(queue_.back());
            queue_.pop_back();
            auto it = slots_.find(dir);
            if (it == slots_.end() || it->second->started)
                continue;
            std::shared_ptr<Slot> slot = it->second;
            slot->started = true;
            lock.unlock();
            std::vector<Listed> names;
            FileStatus id;
            bool ok = read_names(dir, names, type_only_, id) == 0;
            lock.lock();
            slot->names = std::move(names);
            slot->id = id;
            slot->ok = ok;
            slot->done = true;
        }
    }

    bool type_only_;
    std::mutex m_;
    std::condition_variable work_cv_;
    std::unordered_map<std::string, std::shared_ptr<Slot>> slots_;
    std::vector<std::string> queue_;
    bool stopping_ = false;
    int idle_ = 0; // workers waiting for a listing to read
    std::vector<std::thread> workers_;
};

// The listing of the chain's innermost directory dir (st its record): read
// ahead when it was, else read now through the chain. A walk that takes
// the listings read ahead opens no levels; one that was not ready is read
// by its path as the threads read them, when that finds the directory the
// walk listed, rather than opening every level above it. 0 or the error
// that kept it from being read.
int list_dir(Walk &w, const std::string &dir, const FileStatus &st, std::vector<Listed> &names,
             ReadAhead *ahead)
{
    if (ahead && ahead->take(dir, st, names))
        return 0;
    FileStatus id;
    size_t top = w.chain.top();
    bool above_closed = ahead && top > 0 && !w.chain.is_open(top - 1);
    if (above_closed && st.ino && read_names(dir, names, w.type_only, id) == 0 && same_file(id, st))
        return 0;
    PlatDir *d = nullptr;
    int err;
    int fd = w.chain.fd(top, err);
    if (fd >= 0)
        err = plat_open_dir_of(fd, d);
    if (err)
        return err;
    names.clear();
    read_listing(d, names, w.type_only);
    return 0;
}

// The place of the chain's innermost directory: the level above it, or
// the root by its path.
int own_level(const Walk &w) { return int(w.chain.top()) - 1; }

const char *own_name(const Walk &w, const std::string &entry)
{
    return w.chain.top() == 0 ? entry.c_str() : w.chain.name(w.chain.top()).c_str();
}

// One level listed and visited at once: each entry is reported as it is
// read, while the directory is open, so no listing is held in memory.
WalkAnswer walk_streamed(Walk &w, const std::string &dir, const std::string &entry, const FileStatus &st)
{
    PlatDir *d = nullptr;
    for (;;) {
        int err;
        int fd = w.chain.fd(w.chain.top(), err);
        if (fd >= 0)
            err = plat_open_dir_of(fd, d);
        if (!err)
            break;
        WalkAnswer r = w.call(entry, st, false, WalkEvent::dir_error, own_level(w), own_name(w, entry), err);
        if (r != WalkAnswer::retry)
            return r;
    }
    unsigned type = 0;
    Listed l;
    std::string path = dir;
    WalkAnswer r = WalkAnswer::go_on;
    while (const char *n = plat_read_dir(d, type)) {
        l.st = FileStatus();
        l.err = 0;
        take_record(d, n, type, w.type_only, l);
        path.resize(dir.size());
        path += n;
        if ((r = walk_level(w, path, &l, 0)) == WalkAnswer::stop)
            break;
    }
    plat_close_dir(d);
    return r;
}

// The entries of the chain's innermost directory (entry is its path
// without the "/"): read, reported as WalkEvent::dir_error when that
// fails, and walked. go_on, or the answer that left them out (skip, stop).
WalkAnswer walk_entries(Walk &w, const std::string &entry, const FileStatus &st, int depth,
                        bool stream = false)
{
    std::string dir = entry;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    if (stream && depth == 1)
        return walk_streamed(w, dir, entry, st);
    std::vector<Listed> names;
    // A retry after a failed listing reads it afresh.
    int err;
    for (ReadAhead *first = w.ahead; depth != 0 && (err = list_dir(w, dir, st, names, first)) != 0;
         first = nullptr) {
        WalkAnswer r = w.call(entry, st, false, WalkEvent::dir_error, own_level(w), own_name(w, entry), err);
        if (r == WalkAnswer::retry)
            continue;
        return r;
    }
    int below = depth < 0 ? -1 : depth - 1;
    if (w.ahead && below != 0) {
        std::vector<std::string> dirs;
        for (const Listed &l : names)
            if (l.err == 0 && mode_is_dir(l.st.mode) && !mode_is_link(l.st.mode))
                dirs.push_back(dir + l.name + "/");
        w.ahead->want(dirs);
    }
    for (const Listed &l : names) {
        if (walk_level(w, dir + l.name, &l, below) == WalkAnswer::stop)
            return WalkAnswer::stop;
    }
    return WalkAnswer::go_on;
}

// The record of an entry looked at afresh (a retried entry): by its name
// in its directory, or by its path when that cannot be opened.
int look_again(Walk &w, const std::string &entry, const char *name, FileStatus &st)
{
    int fd = w.chain.fd(w.chain.top());
    return fd >= 0 ? plat_lstat_at(fd, name, st) : listing_status(entry.c_str(), st);
}

// What the entry's answer leaves for the level that holds it: a stop ends
// the walk, anything else goes on with the next entry.
WalkAnswer after_entry(WalkAnswer r)
{
    return r == WalkAnswer::stop ? r : WalkAnswer::go_on;
}

// One entry of the chain's innermost directory and, for a directory,
// everything below it with the given remaining depth. The record comes
// from the listing; a retried entry is looked at afresh. go_on or stop.
WalkAnswer walk_level(Walk &w, const std::string &entry, const Listed *listed, int depth)
{
    int level = int(w.chain.top());
    const char *name = entry.c_str() + entry.rfind('/') + 1;
    for (;;) {
        FileStatus st;
        // The kind comes from lstat: a link is never taken for what it
        // points at, so a link to a directory (or a loop) is not descended.
        WalkEvent kind = WalkEvent::no_status;
        int err = listed ? listed->err : look_again(w, entry, name, st);
        if (listed)
            st = listed->st;
        listed = nullptr;
        if (err == 0)
            kind = mode_is_dir(st.mode) ? WalkEvent::dir : WalkEvent::file;
        bool link = kind != WalkEvent::no_status && mode_is_link(st.mode);
        WalkAnswer r = w.call(entry, st, link, kind, level, name, err);
        if (r == WalkAnswer::retry)
            continue;
        if (kind != WalkEvent::dir || r != WalkAnswer::go_on)
            return after_entry(r);
        w.chain.push(name, st);
        r = walk_entries(w, entry, st, depth);
        w.chain.pop();
        if (r != WalkAnswer::go_on)
            return after_entry(r);
        r = w.call(entry, st, false, WalkEvent::dir_done, level, name);
        if (r == WalkAnswer::retry)
            continue;
        return after_entry(r);
    }
}

} // namespace

int walk_dir(const char *path, const WalkCallback &callback, int depth, int flags)
{
    if (!path || !*path || !callback || !is_dir(path))
        return 255;
    std::string root = path;
    if (root.back() != '/')
        root += '/';
    FileStatus st;
    listing_status(path, st);
    std::string entry = root.size() > 1 ? root.substr(0, root.size() - 1) : root;
    bool type_only = (flags & WALK_TYPE_ONLY) != 0;
    std::unique_ptr<ReadAhead> ahead;
    if (flags & WALK_READ_AHEAD)
        ahead = std::make_unique<ReadAhead>(type_only);
    Walk w{root, callback, ahead.get(), type_only, DirChain(entry)};
    WalkAnswer r = walk_entries(w, entry, st, depth, (flags & WALK_STREAM) != 0);
    return r == WalkAnswer::stop ? WALK_STOPPED : 0;
}

// ---------------------------------------------------------------------------
// Searching files for patterns

int search_lines_before = 0;

namespace {

// Reads of the searches go through a buffer of this size.
constexpr size_t SEARCH_CHUNK = 1 << 18;
constexpr int LINE_SIZE = 4096;

// Puts the file back where the search found it.
struct PositionKeeper {
    FILE *f;
    off_t pos;
    explicit PositionKeeper(FILE *file) : f(file), pos(ftello(file)) {}
    ~PositionKeeper()
    {
        if (pos >= 0)
            fseeko(f, pos, SEEK_SET);
    }
};

// Bytes that text holds often, the most common first; any byte not listed
// counts as rare. The scan looks for the pattern's rarest byte, so that
// memchr runs over long stretches before a candidate needs a compare.
constexpr char COMMON_BYTES[] = " etaoinsrhldcumfpgwybvkxjqz\n0123456789.,;:-_/\t\r\"'()=<>[]{}*+#&%$!?@\\|^~`";

struct ByteCommonness {
    unsigned char rank[256] = {};
    constexpr ByteCommonness()
    {
        constexpr int n = int(sizeof COMMON_BYTES) - 1;
        for (int i = 0; i < n; i++)
            rank[(unsigned char)COMMON_BYTES[i]] = (unsigned char)(n + 1 - i);
        rank[0] = rank[0xff] = 1;   // the fill of binary files
    }
};
constexpr ByteCommonness BYTE_COMMONNESS;

// Upper case letters rank as their lower case forms: rarer than those in
// most text, and in folded text the only forms there are.
int commonness(unsigned char c)
{
    return BYTE_COMMONNESS.rank[ascii_lower(c)];
}

// A plain pattern as the block scan uses it: folded to upper case when
// case is ignored (the text is folded alike), and the place of its rarest
// byte.
struct BytePattern {
    unsigned char bytes[MAX_PATTERN];
    size_t length = 0;
    size_t rare = 0;
    bool fold = false;
    BytePattern(const unsigned char *p, size_t n, bool nocase) : length(n), fold(nocase)
    {
        for (size_t i = 0; i < n; i++) {
            bytes[i] = nocase ? (unsigned char)ascii_upper(p[i]) : p[i];
            if (commonness(bytes[i]) < commonness(bytes[rare]))
                rare = i;
        }
    }
};

// ASCII letters of buf to upper case, eight bytes at a time: a byte gets
// 0x20 taken off when it lies in 'a'..'z', found by adding to its low seven
// bits the offsets that carry into bit 7 at 'a' and past 'z'.
void fold_block(unsigned char *buf, size_t n)
{
    constexpr uint64_t ONES = 0x0101010101010101ULL;
    constexpr uint64_t HIGH = ONES * 0x80;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, buf + i, 8);
        uint64_t low = x & ~HIGH;
        uint64_t from_a = low + ONES * (0x80 - 'a');
        uint64_t past_z = low + ONES * (0x80 - 'z' - 1);
        uint64_t letters = (from_a ^ past_z) & ~x & HIGH;
        x ^= letters >> 2;
        std::memcpy(buf + i, &x, 8);
    }
    for (; i < n; i++)
        buf[i] = (unsigned char)ascii_upper(buf[i]);
}

// The first start of the pattern in buf[0, have), or -1. Candidates come
// from memchr on the rarest byte; when they turn out mostly false (a text
// full of that byte), memmem takes the rest, whose time stays linear.
int64_t find_in_block(const BytePattern &p, const unsigned char *buf, size_t have)
{
    size_t m = p.length;
    if (have < m)
        return -1;
    const unsigned char *q = buf + p.rare, *last = buf + (have - m) + p.rare;
    unsigned char c = p.bytes[p.rare];
    for (size_t misses = 0; misses < 64 + size_t(q - buf) / 16; misses++) {
        q = static_cast<const unsigned char *>(std::memchr(q, c, size_t(last - q) + 1));
        if (!q)
            return -1;
        if (std::memcmp(q - p.rare, p.bytes, m) == 0)
            return q - p.rare - buf;
        if (q++ == last)
            return -1;
    }
    const unsigned char *from = q - p.rare;
    const void *hit = memmem(from, have - size_t(from - buf), p.bytes, m);
    return hit ? static_cast<const unsigned char *>(hit) - buf : -1;
}

// Reads blocks through read(buf, n) (the count read, 0 at the end) and
// scans each as it comes; the last length - 1 bytes of a block are carried
// before the next, so that a match across the edge is seen. The offset of
// the first match, offset being that of the first byte read; -1 for none.
template <class Read>
int64_t scan_blocks(const BytePattern &p, int64_t offset, size_t block, Read &&read)
{
    size_t keep = p.length - 1;
    std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[block + keep]);
    if (!buf)
        return -1;
    size_t have = 0;
    for (;;) {
        size_t n = read(buf.get() + have, block);
        if (n == 0)
            return -1;
        if (p.fold)
            fold_block(buf.get() + have, n);
        have += n;
        int64_t hit = find_in_block(p, buf.get(), have);
        if (hit >= 0)
            return offset + hit;
        size_t carry = std::min(keep, have);
        std::memmove(buf.get(), buf.get() + have - carry, carry);
        offset += int64_t(have - carry);
        have = carry;
    }
}

// Reads from a stream at its position.
struct StreamReader {
    FILE *f;
    size_t operator()(unsigned char *buf, size_t n) const { return std::fread(buf, 1, n, f); }
};

// Reads a descriptor from at up to end (its size when it was opened): no
// read is spent to learn that the end is there.
struct DescriptorReader {
    int fd;
    int64_t at, end;
    size_t operator()(unsigned char *buf, size_t n)
    {
        int64_t want = std::min(int64_t(n), end - at);
        if (want <= 0)
            return 0;
        int got = 0;
        if (plat_read_at(fd, buf, int(want), at, got) != 0 || got <= 0)
            return 0;
        at += got;
        return size_t(got);
    }
};

// The read buffer a file of size bytes needs from start: no more than it
// holds, at most SEARCH_CHUNK.
size_t block_for(int64_t start, int64_t size)
{
    return size_t(std::clamp<int64_t>(size - start, 1, int64_t(SEARCH_CHUNK)));
}

struct RegexFree {
    void operator()(Regexp *r) const { std::free(r); }
};

// Matches one line piece (NUL-terminated in place); the offset of the match
// inside it or -1. The line feed is left out, so "$" anchors at the line's
// end as a reader of the line would expect.
int64_t match_piece(Regexp *prog, unsigned char *piece, size_t len)
{
    size_t text_len = len;
    if (text_len > 0 && piece[text_len - 1] == '\n')
        text_len--;
    unsigned char saved = piece[text_len];
    piece[text_len] = '\0';
    const char *text = reinterpret_cast<const char *>(piece);
    int hit = regex_exec(prog, text);
    piece[text_len] = saved;
    return hit ? int64_t(prog->startp[0] - text) : -1;
}

// The line-by-line search proper; prog is compiled already.
template <class Read>
int64_t regex_scan(Regexp *prog, Read &&read, bool nocase, int64_t offset, int64_t size)
{
    // A piece is at most LINE_SIZE - 1 bytes, plus room for the terminator.
    std::vector<unsigned char> buf(SEARCH_CHUNK + LINE_SIZE);
    size_t have = 0, at = 0;
    bool eof = false;
    for (;;) {
        if (!eof && have - at < size_t(LINE_SIZE)) {
            std::memmove(buf.data(), buf.data() + at, have - at);
            have -= at;
            at = 0;
            size_t n = read(buf.data() + have, SEARCH_CHUNK);
            if (nocase)
                fold_block(buf.data() + have, n);
            have += n;
            eof = n == 0;
        }
        if (at == have)
            return -1;
        size_t room = std::min(have - at, size_t(LINE_SIZE - 1));
        auto *nl = static_cast<unsigned char *>(std::memchr(buf.data() + at, '\n', room));
        size_t len = nl ? size_t(nl - (buf.data() + at)) + 1 : room;
        int64_t hit = match_piece(prog, buf.data() + at, len);
        if (hit >= 0)
            return offset + hit;
        offset += int64_t(len);
        at += len;
        search_lines_before++;
        if (offset >= size)
            return -1;
    }
}

template <class Read>
int64_t run_regex(const char *expr, Read &&read, bool nocase, int64_t offset, int64_t size)
{
    std::unique_ptr<Regexp, RegexFree> prog(regex_compile(expr));
    if (!prog)
        return -2;
    return regex_scan(prog.get(), read, nocase, offset, size);
}

// The expression as the search compiles it: folded to upper case for a
// search that ignores case (the text is folded alike).
std::string search_expression(const char *expression, int ignore_case)
{
    std::string expr = expression;
    if (ignore_case)
        text_upper(expr.data());
    return expr;
}

// What the pattern's first character says: the kind of search and the
// bytes of a plain pattern (hexadecimal ones decoded into room).
enum class PatternKind { regex, bytes, unusable };
PatternKind pattern_kind(const char *pattern, unsigned char *room, const unsigned char *&bytes, int &length)
{
    bytes = reinterpret_cast<const unsigned char *>(pattern);
    length = int(std::strlen(pattern));
    switch (pattern[0]) {
    case '~':
        return PatternKind::regex;
    case '$':
        bytes = room;
        length = hex_decode(pattern + 1, room);
        return length < 0 ? PatternKind::unusable : PatternKind::bytes;
    case '\\':
        bytes++;
        length--;
        return PatternKind::bytes;
    default:
        return PatternKind::bytes;
    }
}

} // namespace

int hex_decode(const char *text, unsigned char *out)
{
    int n = 0;
    const char *p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!*p)
            break;
        int hi = hex_digit_value((unsigned char)p[0]);
        if (hi < 0)
            return -1;
        if (!p[1])
            break;   // a lone digit at the very end is ignored
        int lo = hex_digit_value((unsigned char)p[1]);
        if (lo < 0)
            return -1;
        if (n >= MAX_PATTERN)
            return -1;
        out[n++] = (unsigned char)(hi * 16 + lo);
        p += 2;
    }
    return n > 0 ? n : -1;
}

int64_t search_bytes(const unsigned char *bytes, int length, FILE *file, int ignore_case, int64_t start)
{
    PositionKeeper keep(file);
    if (start != -1 && (start < 0 || fseeko(file, off_t(start), SEEK_SET) != 0))
        return -1;
    if (length < 1 || length > MAX_PATTERN)
        return -2;
    off_t offset = ftello(file);
    if (offset < 0)
        return -1;
    BytePattern pat(bytes, size_t(length), ignore_case != 0);
    return scan_blocks(pat, int64_t(offset), SEARCH_CHUNK, StreamReader{file});
}

bool search_regex_usable(const char *expression, int ignore_case)
{
    Regexp *prog = regex_compile(search_expression(expression, ignore_case).c_str());
    std::free(prog);
    return prog != nullptr;
}

int64_t search_regex(const char *expression, FILE *file, int ignore_case, int64_t start)
{
    DK_ASSERT_TEXT(start >= -1, "spos >= -1");
    search_lines_before = 0;
    size_t len = std::strlen(expression);
    if (len >= size_t(LINE_SIZE))
        return -2;
    std::string expr = search_expression(expression, ignore_case);
    int64_t size = open_file_size(file);
    PositionKeeper keep(file);
    if (start != -1 && fseeko(file, off_t(start), SEEK_SET) != 0)
        return -1;
    off_t offset = ftello(file);
    if (offset < 0 || size < 0)
        return -1;
    return run_regex(expr.c_str(), StreamReader{file}, ignore_case, int64_t(offset), size);
}

int64_t search_open_file(const char *pattern, FILE *file, int ignore_case, int64_t start)
{
    size_t pattern_size = std::strlen(pattern);
    DK_ASSERT(pattern_size < MAX_PATTERN);
    unsigned char room[MAX_PATTERN];
    const unsigned char *bytes = nullptr;
    int length = 0;
    switch (pattern_kind(pattern, room, bytes, length)) {
    case PatternKind::regex:
        return search_regex(pattern + 1, file, ignore_case, start);
    case PatternKind::unusable:
        return -2;
    case PatternKind::bytes:
        break;
    }
    return search_bytes(bytes, length, file, ignore_case, start);
}

// A regular expression over a descriptor: as search_regex, from start.
static int64_t descriptor_regex(const char *expression, int fd, int64_t size, int ignore_case, int64_t start)
{
    search_lines_before = 0;
    if (std::strlen(expression) >= size_t(LINE_SIZE))
        return -2;
    std::string expr = search_expression(expression, ignore_case);
    return run_regex(expr.c_str(), DescriptorReader{fd, start, size}, ignore_case, start, size);
}

int64_t search_descriptor(const char *pattern, int fd, int64_t size, int ignore_case, int64_t start)
{
    size_t pattern_size = std::strlen(pattern);
    DK_ASSERT(pattern_size < MAX_PATTERN);
    DK_ASSERT(start >= 0);
    unsigned char room[MAX_PATTERN];
    const unsigned char *bytes = nullptr;
    int length = 0;
    switch (pattern_kind(pattern, room, bytes, length)) {
    case PatternKind::regex:
        return descriptor_regex(pattern + 1, fd, size, ignore_case, start);
    case PatternKind::unusable:
        return -2;
    case PatternKind::bytes:
        break;
    }
    if (length < 1)
        return -2;
    if (size - start < length)
        return -1;
    BytePattern pat(bytes, size_t(length), ignore_case != 0);
    return scan_blocks(pat, start, block_for(start, size), DescriptorReader{fd, start, size});
}

int64_t search_file(const char *pattern, const char *path, int ignore_case, int64_t start)
{
    if (start < -1)
        return -1;
    int64_t size = 0;
    PlatFd fd;
    if (plat_open_regular(path, false, fd, size) != 0)
        return -1;
    return search_descriptor(pattern, fd.get(), size, ignore_case, start < 0 ? 0 : start);
}
