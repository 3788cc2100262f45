// The trash directories, their info files and the moves in and out.
#include "zeltrash.h"

#include "dkstring.h"
#include "dkuti.h"
#include "platform.h"
#include "zelcopy.h"
#include "zelsizes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <utility>

namespace {

// The longest name a directory entry takes; the info file's name is the
// entry's trash name with INFO_EXT.
constexpr size_t NAME_BYTES = 255;
constexpr char INFO_EXT[] = ".trashinfo";
constexpr size_t INFO_EXT_LEN = sizeof INFO_EXT - 1;
constexpr char INFO_GROUP[] = "[Trash Info]";
// An info file is a few lines; anything much larger is none.
constexpr int64_t INFO_MAX_BYTES = 65536;
// Numbered names tried after the entry's own before giving up.
constexpr int NAME_TRIES = 10000;
constexpr unsigned STICKY = 01000;

std::string uid_text()
{
    return std::to_string(plat_uid());
}

// The directory part of an absolute path without a trailing "/": "/" for
// an entry at the top.
std::string parent_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string with_slash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

// The entry's own name and the canonical form of the directory that holds
// it: the entry itself is never resolved (a link goes, not what it names).
int split_entry(const char *path, std::string &dir, std::string &name)
{
    std::string p = path ? path : "";
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return EINVAL;
    std::string up = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    return plat_canonical_path(up.c_str(), dir);
}

// The device of the nearest directory at or above path that exists.
bool device_of(std::string path, uint64_t &dev)
{
    for (;;) {
        FileStatus st;
        if (plat_stat(path.c_str(), st) == 0) {
            dev = st.dev;
            return true;
        }
        if (path == "/" || path.empty())
            return false;
        path = parent_of(path);
    }
}

// The highest directory at or above dir on the file system dev: where it
// is mounted.
std::string top_dir(std::string dir, uint64_t dev)
{
    while (dir != "/") {
        std::string up = parent_of(dir);
        FileStatus st;
        if (plat_stat(up.c_str(), st) != 0 || st.dev != dev)
            break;
        dir = up;
    }
    return dir;
}

bool real_dir(const std::string &path)
{
    FileStatus st;
    return plat_lstat(path.c_str(), st) == 0 && mode_is_dir(st.mode);
}

// files/ and info/ of the trash directory t (ending in "/"), made when
// missing.
bool subdirs_ready(const std::string &t)
{
    for (const char *sub : {"files", "info"}) {
        std::string p = t + sub;
        int err = plat_mkdir(p.c_str(), 0700);
        if ((err && err != EEXIST) || !real_dir(p))
            return false;
    }
    return true;
}

// A trash directory of the user's own at t (no "/" at its end), made with
// mode 0700 when missing; one that another user could write to, or a link
// planted under its name, is refused.
bool own_trash(const std::string &t)
{
    int err = plat_mkdir(t.c_str(), 0700);
    if (err && err != EEXIST)
        return false;
    return plat_private_dir(t.c_str()) && subdirs_ready(t + "/");
}

// $top/.Trash as the administrator makes it: a directory, not a link, with
// the sticky bit, so that each user's directory in it stays theirs.
bool shared_trash(const std::string &path)
{
    FileStatus st;
    return plat_lstat(path.c_str(), st) == 0 && mode_is_dir(st.mode) && (st.mode & STICKY);
}

bool home_trash(uint64_t dev, TrashDir &out)
{
    std::string home = trash_data_home();
    uint64_t home_dev;
    if (home.empty() || !device_of(home + "/Trash", home_dev) || home_dev != dev)
        return false;
    std::string t = home + "/Trash";
    if (make_path(t.c_str(), 0700) != 0 || !subdirs_ready(t + "/"))
        return false;
    out = {t + "/", home + "/"};
    return true;
}

bool top_trash(const std::string &top_path, TrashDir &out)
{
    std::string top = with_slash(top_path);
    std::string shared = top + ".Trash";
    std::string mine = shared + "/" + uid_text();
    if (shared_trash(shared) && own_trash(mine)) {
        out = {mine + "/", top};
        return true;
    }
    std::string own = top + ".Trash-" + uid_text();
    if (!own_trash(own))
        return false;
    out = {own + "/", top};
    return true;
}

// The first bytes of s, at most n, never ending inside a UTF-8 character.
std::string cut_bytes(const std::string &s, size_t n)
{
    if (s.size() <= n)
        return s;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        n--;
    return s.substr(0, n);
}

// The trash name of attempt n: the entry's own name, then with "_n" before
// its extension; cut so that the info file's name still fits.
std::string trash_name(const std::string &name, int n)
{
    std::string number = n ? "_" + std::to_string(n) : "";
    size_t dot = name.rfind('.');
    bool has_ext = dot != std::string::npos && dot > 0 && name.size() - dot <= 16;
    std::string stem = has_ext ? name.substr(0, dot) : name;
    std::string ext = has_ext ? name.substr(dot) : "";
    size_t room = NAME_BYTES - INFO_EXT_LEN - number.size() - ext.size();
    return cut_bytes(stem, room) + number + ext;
}

// The info file of one name, made only when the name is free (O_EXCL), so
// that two programs never take one name: 0, EEXIST or an error.
int claim_info(int info_dir, const std::string &name, const std::string &text)
{
    std::string file = name + INFO_EXT;
    PlatFd fd;
    if (int err = plat_open_new_at(info_dir, file.c_str(), 0600, fd))
        return err;
    int err = plat_write_at(fd.get(), text.data(), text.size(), 0);
    int closed = fd.close();
    return err ? err : closed;
}

// DeletionDate= in local time.
std::string date_text(time_t when)
{
    struct tm tm_v {};
    char date[32] = "1970-01-01T00:00:00";
    if (localtime_r(&when, &tm_v))
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm_v);
    return date;
}

// The record of the entry as it lies in files/ now.
void take_status(TrashItem &item, const FileStatus &st)
{
    item.dev = st.dev;
    item.ino = st.ino;
    item.is_dir = mode_is_dir(st.mode);
    item.size = item.is_dir ? -1 : double(st.size);
}

void fill_left(const std::string &original, const TrashDir &trash, const std::string &name,
               const std::string &date, TrashItem &left)
{
    left = TrashItem{};
    left.original = original;
    left.file_path = trash.path + "files/" + name;
    left.info_path = trash.path + "info/" + name + INFO_EXT;
    left.deleted = date;
    FileStatus st;
    if (plat_lstat(left.file_path.c_str(), st) == 0)
        take_status(left, st);
}

bool unreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c && std::strchr("-_.!~*'()/", c));
}

// The value of key= in one line of the group, or false.
bool key_value(const std::string &line, const char *key, std::string &value)
{
    size_t n = std::strlen(key);
    if (line.compare(0, n, key) != 0 || line.size() <= n || line[n] != '=')
        return false;
    value = line.substr(n + 1);
    return true;
}

// The lines of an info file: the first Path= and DeletionDate= of the
// "[Trash Info]" group count, other groups and keys are skipped.
struct InfoReader {
    bool in_group = false, seen_group = false;
    std::string path, date;

    void line(std::string l)
    {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        if (!l.empty() && l[0] == '[') {
            in_group = l == INFO_GROUP;
            seen_group = seen_group || in_group;
            return;
        }
        if (!in_group)
            return;
        if (path.empty())
            key_value(l, "Path", path);
        if (date.empty())
            key_value(l, "DeletionDate", date);
    }
};

// The text of a small regular file, or false.
bool read_small_file(const std::string &path, std::string &text)
{
    return plat_read_regular(path.c_str(), INFO_MAX_BYTES, text) == 0;
}

bool ends_with(const std::string &s, const char *tail)
{
    size_t n = std::strlen(tail);
    return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

// One info file of the trash: false when it is none, or when its entry is
// gone from files/.
bool read_item(const TrashDir &trash, const std::string &info_name, TrashItem &item)
{
    std::string text, path;
    item = TrashItem{};
    item.info_path = trash.path + "info/" + info_name;
    if (!read_small_file(item.info_path, text) || !trash_parse_info(text, path, item.deleted))
        return false;
    path = trash_decode_path(path);
    item.original = path[0] == '/' ? path : trash.top + path;
    item.file_path = trash.path + "files/" + info_name.substr(0, info_name.size() - INFO_EXT_LEN);
    FileStatus st;
    if (plat_lstat(item.file_path.c_str(), st) != 0)
        return false;
    take_status(item, st);
    return true;
}

void read_trash(const TrashDir &trash, std::vector<TrashItem> &out)
{
    PlatDir *dir = nullptr;
    if (plat_open_dir((trash.path + "info").c_str(), dir) != 0)
        return;
    while (const char *name = plat_read_dir(dir)) {
        TrashItem item;
        if (ends_with(name, INFO_EXT) && read_item(trash, name, item))
            out.push_back(std::move(item));
    }
    plat_close_dir(dir);
}

// A trash directory goes on the list once, whichever way it was reached.
void add_dir(std::vector<TrashDir> &out, std::set<std::pair<uint64_t, uint64_t>> &seen,
             const std::string &path, const std::string &top, bool own)
{
    FileStatus st;
    if (plat_stat(path.c_str(), st) != 0 || !mode_is_dir(st.mode))
        return;
    // On a shared file system only a directory of the user's own counts:
    // another user's info files could name any place to restore to.
    if (own && !plat_private_dir(path.c_str()))
        return;
    if (seen.insert({st.dev, st.ino}).second)
        out.push_back({path, top});
}

// The trashes at the top of a mounted file system: the user's own in a
// shared .Trash, and .Trash-$uid.
void add_top_dirs(std::vector<TrashDir> &out, std::set<std::pair<uint64_t, uint64_t>> &seen,
                  const std::string &top)
{
    std::string shared = top + ".Trash";
    std::string mine = uid_text() + "/";
    if (shared_trash(shared))
        add_dir(out, seen, shared + "/" + mine, top, true);
    add_dir(out, seen, shared + "-" + mine, top, true);
}

bool newer_first(const TrashItem &a, const TrashItem &b)
{
    if (a.deleted != b.deleted)
        return a.deleted > b.deleted;
    return a.original < b.original;
}

// The entry in files/ is still the one listed (or left).
bool as_listed(const TrashItem &item)
{
    FileStatus st;
    if (plat_lstat(item.file_path.c_str(), st) != 0)
        return false;
    return item.ino == 0 || (st.dev == item.dev && st.ino == item.ino);
}

// A restore that no rename can do: the move engine copies, then removes.
int move_across(const TrashItem &item, const char *target, OpHook &hook)
{
    bool own_buffer = copy_buff_acquire();
    if (!copy_buff)
        return ENOMEM;
    CopyState state{};
    state.over_mode = OM_NEVER;
    state.hook = &hook;
    std::snprintf(state.title, sizeof state.title, "FILE OPERATION: MOVE");
    const char *from = item.file_path.c_str();
    CopyResult r = item.is_dir ? move_dir(from, target, state) : move_file(from, target, state);
    if (own_buffer)
        copy_buff_release();
    if (r == CR_OK)
        return 0;
    return state.err ? state.err : EIO;
}

} // namespace

std::string trash_data_home()
{
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char *home = std::getenv("HOME");
    if (!home || !*home)
        return "";
    std::string h = home;
    while (h.size() > 1 && h.back() == '/')
        h.pop_back();
    return (h == "/" ? "" : h) + "/.local/share";
}

int trash_dir_for(const char *path, TrashDir &out)
{
    std::string dir, name;
    int err = split_entry(path, dir, name);
    if (err)
        return err;
    FileStatus st;
    if ((err = plat_stat(dir.c_str(), st)) != 0)
        return err;
    if (home_trash(st.dev, out))
        return 0;
    return top_trash(top_dir(dir, st.dev), out) ? 0 : TRASH_NONE;
}

int trash_entry(const char *path, TrashItem &left)
{
    TrashDir trash;
    int err = trash_dir_for(path, trash);
    if (err)
        return err;
    return trash_entry_in(path, trash, left);
}

int trash_entry_in(const char *path, const TrashDir &trash, TrashItem &left)
{
    std::string dir, name;
    int err = split_entry(path, dir, name);
    if (err)
        return err;
    std::string original = with_slash(dir) + name;
    PlatFd info_fd;
    if (int open_err = plat_open_dir_fd((trash.path + "info").c_str(), info_fd))
        return open_err;
    int info_dir = info_fd.get();
    time_t now = std::time(nullptr);
    std::string text = trash_info_text(original, now);
    std::string date = date_text(now);
    err = EEXIST;
    for (int n = 0; n < NAME_TRIES && err == EEXIST; n++) {
        std::string taken = trash_name(name, n);
        if ((err = claim_info(info_dir, taken, text)) != 0)
            continue;
        std::string info = trash.path + "info/" + taken + INFO_EXT;
        std::string file = trash.path + "files/" + taken;
        // A name free in info/ may still be taken in files/ (an entry whose
        // info file is lost): then the next number.
        err = plat_rename_new(path, file.c_str());
        if (err == 0)
            fill_left(original, trash, taken, date, left);
        else
            plat_unlink(info.c_str());
    }
    return err;
}

std::string trash_encode_path(const std::string &path)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out += ch;
            continue;
        }
        out += '%';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string trash_decode_path(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        int hi = text[i] == '%' && i + 2 < text.size() ? hex_digit_value((unsigned char)text[i + 1]) : -1;
        int lo = hi >= 0 ? hex_digit_value((unsigned char)text[i + 2]) : -1;
        if (lo < 0) {
            out += text[i];
            continue;
        }
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string trash_info_text(const std::string &original, time_t when)
{
    return std::string(INFO_GROUP) + "\nPath=" + trash_encode_path(original) +
           "\nDeletionDate=" + date_text(when) + "\n";
}

bool trash_parse_info(const std::string &text, std::string &path, std::string &date)
{
    InfoReader reader;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        reader.line(text.substr(start, end - start));
        start = end + 1;
    }
    path = reader.path;
    date = reader.date;
    return reader.seen_group && !path.empty();
}

std::vector<TrashDir> trash_dirs(const std::vector<std::string> &points)
{
    std::vector<TrashDir> out;
    std::set<std::pair<uint64_t, uint64_t>> seen;
    std::string home = trash_data_home();
    if (!home.empty())
        add_dir(out, seen, home + "/Trash/", home + "/", false);
    for (const std::string &point : points)
        add_top_dirs(out, seen, with_slash(point));
    return out;
}

std::vector<TrashItem> trash_list(const std::vector<TrashDir> &dirs)
{
    std::vector<TrashItem> items;
    for (const TrashDir &d : dirs)
        read_trash(d, items);
    std::sort(items.begin(), items.end(), newer_first);
    return items;
}

void trash_fill_sizes(std::vector<TrashItem> &items, OpHook &hook)
{
    for (TrashItem &item : items) {
        if (item.size >= 0)
            continue;
        item.size = dir_size(item.file_path.c_str(), hook);
        if (item.size < 0)
            return;
    }
}

int trash_restore(const TrashItem &item, const char *target, OpHook &hook)
{
    if (!as_listed(item))
        return ESTALE;
    if (plat_exists(target))
        return EEXIST;
    std::string up = parent_of(target);
    int err = make_path(up.c_str(), 0777);
    if (err)
        return err;
    err = plat_rename_new(item.file_path.c_str(), target);
    if (err == EXDEV)
        err = move_across(item, target, hook);
    if (err)
        return err;
    plat_unlink(item.info_path.c_str());
    return 0;
}

CopyResult trash_erase(const TrashItem &item, OpHook &hook, int *err)
{
    FileStatus st;
    if (plat_lstat(item.file_path.c_str(), st) == 0) {
        const char *path = item.file_path.c_str();
        CopyResult r = mode_is_dir(st.mode) ? erase_tree(path, nullptr, hook, err) : erase_file(path, nullptr, err);
        if (r != CR_OK)
            return r;
    }
    plat_unlink(item.info_path.c_str());
    return CR_OK;
}
