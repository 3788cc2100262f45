#include "zellist.h"

#include "dkstring.h"
#include "dkuti.h"
#include "platform.h"
#include "scroll.h"
#include "zelopt.h"
#include "zelstate.h"

#include <cstdio>
#include <cstring>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <unordered_map>

namespace {

void no_listener(int) {}

int one_row()
{
    return 1;
}

} // namespace

ListListener list_changed = no_listener;
int (*list_rows)() = one_row;

FileSlots files_list;
int files_count = 0;
ScrollRange file_list_index;
int work_mode = WM_NORMAL;
FileTotals totals;

void clear_files_list()
{
    for (int i = 0; i < files_list.slots(); i++)
        delete files_list[i];
    files_list.forget();
    files_count = 0;
    totals = FileTotals();
}

// ---------------------------------------------------------------- file entry

static constexpr unsigned MODE_EXEC = 0111;

// ---------------------------------------------------------------- entry store

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define ENTRY_PER_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENTRY_PER_ALLOCATION 1
#endif
#endif

#ifdef ENTRY_PER_ALLOCATION
// Under the address checker every entry is its own allocation, so a read
// past a name is caught.
void *store_take(size_t n)
{
    void *p = std::malloc(n);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void store_give(void *p)
{
    std::free(p);
}
#else
// Entries live in chunks of this size, aligned to it, so the chunk of an
// entry is found from its address. A chunk goes back to the system when its
// last entry is destroyed; the chunk being filled is kept and filled anew.
// The list is read and changed in one thread only.
constexpr size_t CHUNK = size_t(1) << 20;

struct Chunk {
    size_t size;   // bytes mapped
    size_t used;   // bytes handed out, this header included
    size_t live;   // entries not yet destroyed
};

Chunk *filling = nullptr;

constexpr size_t round_up(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

Chunk *map_chunk(size_t size)
{
    void *p = plat_map_aligned(size, CHUNK);
    if (!p)
        throw std::bad_alloc();
    Chunk *c = static_cast<Chunk *>(p);
    c->size = size;
    c->used = round_up(sizeof(Chunk), alignof(FileEntry));
    c->live = 0;
    return c;
}

void *store_take(size_t n)
{
    n = round_up(n, alignof(FileEntry));
    Chunk *c;
    if (n > CHUNK / 8) {
        // A long name (an archive member, say) gets a chunk of its own.
        c = map_chunk(round_up(n + sizeof(Chunk) + alignof(FileEntry), CHUNK));
    } else {
        if (!filling || filling->used + n > filling->size)
            filling = map_chunk(CHUNK);
        c = filling;
    }
    void *p = reinterpret_cast<char *>(c) + c->used;
    c->used += n;
    c->live++;
    return p;
}

void store_give(void *p)
{
    char *at = static_cast<char *>(p);
    Chunk *c = reinterpret_cast<Chunk *>(at - reinterpret_cast<uintptr_t>(at) % CHUNK);
    if (--c->live > 0)
        return;
    if (c == filling) {
        c->used = round_up(sizeof(Chunk), alignof(FileEntry));
        return;
    }
    plat_unmap(c, c->size);
}
#endif

uint32_t last_view_stamp = 0;

// Offsets past what the entry holds are found again from the name.
constexpr uint16_t FAR_OFFSET = 0xFFFF;

uint16_t offset_of(const char *at, const char *name)
{
    size_t off = size_t(at - name);
    return off < FAR_OFFSET ? uint16_t(off) : FAR_OFFSET;
}

const char *extension_of(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    return (dot && dot > name) ? dot : name + std::strlen(name);
}

} // namespace

// Rows of the list screen are cached by stamp; a new stamp makes the old
// row unreachable.
uint32_t FileEntry::new_stamp()
{
    return ++last_view_stamp;
}

FileEntry *FileEntry::make(const char *name, const FileStatus *st, int link)
{
    size_t n = std::strlen(name);
    FileEntry *fi = new (store_take(offsetof(FileEntry, _name) + n + 1)) FileEntry();
    char *own = fi->_name;
    std::memcpy(own, name, n + 1);
    fi->_name_ext = offset_of(path_last_part(own), own);
    fi->_ext = offset_of(extension_of(own), own);
    fi->refresh(st, link);
    return fi;
}

void FileEntry::operator delete(void *p)
{
    if (p)
        store_give(p);
}

static const char *type_mark(unsigned mode, int is_link)
{
    unsigned type = mode & MODE_TYPE;
    if (type == MODE_DIR && is_link)
        return "<>";
    if (type == MODE_BLK)
        return "==";
    if (type == MODE_CHR)
        return "++";
    if (type == MODE_FIFO)
        return "()";
    if (is_link)
        return "->";
    if (type == MODE_DIR)
        return "[]";
    if (mode & MODE_EXEC)
        return "**";
    return "--";
}

// The fields a kept record shares with a file record, copied either way.
template <class From, class To> static void copy_shared(const From &f, To &t)
{
    t.mtime = f.mtime;
    t.atime = f.atime;
    t.ctime = f.ctime;
    t.mode = f.mode;
    t.uid = f.uid;
    t.gid = f.gid;
    t.nlink = f.nlink;
}

FileStatus FileEntry::status() const
{
    FileStatus st;
    st.size = _size < 0 ? 0 : (int64_t)_size;
    copy_shared(_st, st);
    return st;
}

void FileEntry::refresh(const FileStatus *st, int link)
{
    FileStatus read;
    if (!st) {
        entry_status(name(), read);
        st = &read;
    }
    _st = EntryStatus();
    copy_shared(*st, _st);
    _is_link = (link >= 0 ? link : plat_is_link(name())) != 0;
    _is_dir = (_st.mode & MODE_TYPE) == MODE_DIR;
    std::memcpy(_type_str, type_mark(_st.mode, _is_link), 3);
    // The record already held gives every bit but the stored flags, so
    // reading a directory adds no second status call per entry.
    _flags_read = work_mode == WM_ARCHIVE;
    _attrs = _flags_read ? 0 : (uint8_t)plat_record_attrs(name(), *st);
    _size = _is_dir ? -1 : (double)st->size;
    _color = (uint8_t)entry_color(this);
    drop_view();
}

void FileEntry::set_size(double size)
{
    _size = size;
    drop_view();
}

void FileEntry::drop_view()
{
    _view_stamp = new_stamp();
}

void FileEntry::set_attrs(unsigned attrs)
{
    _attrs = (uint8_t)attrs;
    _flags_read = true;
    drop_view();
}

void FileEntry::read_stored_flags()
{
    if (_flags_read)
        return;
    _flags_read = true;
    FileStatus st;
    st.mode = _st.mode;
    // The stored hidden, system and archive flags join the record's.
    _attrs |= (uint8_t)(plat_stored_attrs(name(), st) & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE));
}

const char *FileEntry::mode_str()
{
    read_stored_flags();
    static char texts[8][11];
    static unsigned next = 0;
    char *text = texts[next++ % 8];
    plat_attr_string(_attrs, text);
    return text;
}

namespace {

char type_letter(unsigned mode)
{
    static const struct {
        unsigned type;
        char letter;
    } letters[] = {
        {MODE_DIR, 'd'}, {MODE_LINK, 'l'}, {MODE_FIFO, 'p'}, {MODE_SOCK, 's'},
        {MODE_CHR, 'c'}, {MODE_BLK, 'b'},
    };
    for (const auto &l : letters)
        if ((mode & MODE_TYPE) == l.type)
            return l.letter;
    return '-';
}

// One of the three rwx triads; the execute place also shows the special bit
// of the triad (set-id or sticky): lower case with execute, upper without.
void triad(unsigned mode, int shift, unsigned special, char mark, char *out)
{
    unsigned bits = mode >> shift;
    out[0] = bits & 4 ? 'r' : '-';
    out[1] = bits & 2 ? 'w' : '-';
    bool exec = bits & 1;
    if (mode & special)
        out[2] = exec ? mark : char(mark - 'a' + 'A');
    else
        out[2] = exec ? 'x' : '-';
}

} // namespace

void unix_mode_text(unsigned mode, bool link, char out[11])
{
    constexpr unsigned SET_UID = 04000, SET_GID = 02000, STICKY = 01000;
    if (link)
        mode = MODE_LINK | 0777;
    out[0] = type_letter(mode);
    triad(mode, 6, SET_UID, 's', out + 1);
    triad(mode, 3, SET_GID, 's', out + 4);
    triad(mode, 0, STICKY, 't', out + 7);
    out[10] = '\0';
}

const char *FileEntry::name() const
{
    return _name;
}

const char *FileEntry::name_ext() const
{
    return _name_ext == FAR_OFFSET ? path_last_part(_name) : _name + _name_ext;
}

const char *FileEntry::ext() const
{
    return _ext == FAR_OFFSET ? extension_of(_name) : _name + _ext;
}

int64_t entry_time(const FileEntry *fi, int time_type)
{
    if (time_type == 0)
        return fi->_st.ctime;
    if (time_type == 2)
        return fi->_st.atime;
    return fi->_st.mtime;
}

// ---------------------------------------------------------------- list helpers

// The shared buffer grows with the path: a path cut at a fixed length can
// name another, existing file, and erase or move would act on that one.
const char *entry_full_name(const FileEntry *fi, int with_slash)
{
    static std::string buf;
    buf.clear();
    if (fi->name()[0] != '/')
        buf = work_mode == WM_ARCHIVE ? archive_path.c_text() : work_path.c_text();
    buf += fi->name();
    if (with_slash && fi->_is_dir)
        buf += '/';
    return buf.c_str();
}

// The colours of the keys looked up while a reading caches them.
static std::unordered_map<std::string, int> color_cache;
static int color_cache_users = 0;

ColorCache::ColorCache()
{
    color_cache_users++;
}

ColorCache::~ColorCache()
{
    if (--color_cache_users == 0)
        color_cache.clear();
}

static int search_colors(const char *key)
{
    for (int i = 0; i < 16; i++)
        if (std::strstr(ext_colors[i].c_text(), key))
            return i;
    return -1;
}

static int color_with_key(const char *key)
{
    if (color_cache_users == 0)
        return search_colors(key);
    auto [at, added] = color_cache.try_emplace(key, -1);
    if (added)
        at->second = search_colors(key);
    return at->second;
}

// The colour of the first type key that one is set for, or -1.
static int type_color(std::initializer_list<const char *> keys)
{
    for (const char *k : keys) {
        if (!*k)
            continue;
        int c = color_with_key(k);
        if (c >= 0)
            return c;
    }
    return -1;
}

int entry_color(const FileEntry *fi)
{
    unsigned mode = fi->_st.mode;
    if (fi->_is_dir) {
        int c = -1;
        if (opt.use_colors) {
            bool other_w = (mode & 0002) != 0, sticky = (mode & 01000) != 0;
            c = type_color({other_w && sticky ? ".TW." : "", other_w ? ".OW." : "", ".[]."});
        }
        return c >= 0 ? c : DIR_COLOR;
    }
    if (!opt.use_colors)
        return FILE_COLOR;
    // The key of the extension: ".C.", ".DOTFILES.", or "." + "." for none.
    const char *ext = fi->name()[0] == '.' ? ".dotfiles" : fi->ext()[0] ? fi->ext() : ".";
    std::string key(ext);
    key += '.';
    text_upper(key.data());
    int c = color_with_key(key.c_str());
    if (c >= 0)
        return c;
    // A link whose record is still the link's own points at nothing.
    c = type_color({mode_is_link(mode) ? ".OR." : "", (mode & MODE_TYPE) == MODE_SOCK ? ".SO." : "",
                    (mode & 04000) ? ".SU." : "", (mode & 02000) ? ".SG." : ""});
    if (c >= 0)
        return c;
    key = std::string(".") + fi->_type_str + ".";
    c = color_with_key(key.c_str());
    return c >= 0 ? c : FILE_COLOR;
}

void update_totals()
{
    totals.files_size = 0;
    totals.sel_count = 0;
    totals.sel_size = 0;
    for (int i = 0; i < files_count; i++) {
        const FileEntry *fi = files_list[i];
        totals.files_size += fi->counted_size();
        if (fi->_sel) {
            totals.sel_count++;
            totals.sel_size += fi->counted_size();
        }
    }
    FsFigures fs;
    if (plat_fs_figures(".", fs) == 0) {
        double blocks = (double)(opt.show_user_free ? fs.avail_blocks : fs.free_blocks);
        totals.free_bytes = (double)fs.block_size * blocks;
        totals.total_bytes = (double)fs.block_size * (double)fs.total_blocks;
        totals.block_size = (double)fs.block_size;
    } else {
        totals.free_bytes = 0;
        totals.total_bytes = 0;
        totals.block_size = 0;
    }
    list_changed(LIST_TOTALS);
}

void pack_files_list()
{
    int old_count = files_count;
    int next = 0;
    for (int i = 0; i < old_count; i++) {
        if (files_list[i])
            continue;
        if (next <= i)
            next = i + 1;
        while (next < old_count && !files_list[next])
            next++;
        if (next >= old_count)
            break;
        files_list[i] = files_list[next];
        files_list[next] = nullptr;
    }
    int n = 0;
    while (n < files_list.slots() && files_list[n])
        n++;
    files_count = n;
    file_list_index.min = 0;
    file_list_index.max = files_count - 1;
    file_list_index.page_size = list_rows();
    update_totals();
    clamp_cursor();
    // Removing entries at the end can leave the window past the new end,
    // with the cursor off screen: bring the window to the cursor's page.
    int top = file_list_index.page;
    if (file_list_index.pos < top || file_list_index.pos >= top + file_list_index.page_size)
        file_list_index.go(file_list_index.pos);
    list_changed(LIST_ROWS);
}

int entry_status(const char *name, FileStatus &st)
{
    if (plat_stat(name, st) == 0)
        return 0;
    int err = plat_lstat(name, st);
    if (err == 0)
        return 0;
    st = FileStatus();
    return err;
}

int entry_status_link(const char *name, FileStatus &st, int &link)
{
    link = 0;
    if (plat_lstat(name, st) != 0) {
        st = FileStatus();
        return -1;
    }
    if (mode_is_link(st.mode)) {
        link = 1;
        FileStatus target;
        if (plat_stat(name, target) == 0)
            st = target;
    }
    return 0;
}

void clamp_cursor()
{
    if (file_list_index.pos < 0 || files_count < 1)
        file_list_index.pos = 0;
    else if (file_list_index.pos > files_count - 1)
        file_list_index.pos = files_count - 1;
}

FileEntry *current_entry()
{
    return files_count > 0 ? files_list[file_list_index.pos] : nullptr;
}

bool go_to_entry(const char *name, bool nocase)
{
    for (int i = 0; i < files_count; i++) {
        const char *n = files_list[i]->name();
        if (nocase ? text_compare_nocase(n, name) == 0 : std::strcmp(n, name) == 0) {
            file_list_index.go(i);
            clamp_cursor();
            return true;
        }
    }
    return false;
}

bool any_selected()
{
    for (int i = 0; i < files_count; i++)
        if (files_list[i] && files_list[i]->_sel)
            return true;
    return false;
}

bool entry_taken(int i, bool one)
{
    const FileEntry *e = files_list[i];
    if (!e)
        return false;
    return one ? i == file_list_index.pos : e->_sel != 0;
}

