// Reading the file list (directory, panelizer command, panelize list) and sorting it.
#include "zelfiles.h"

#include "clusters.h"
#include "dkstring.h"
#include "dkuti.h"
#include "fatal.h"
#include "fnmatch.h"
#include "platform.h"
#include "scroll.h"
#include "zelarc.h"
#include "zelhist.h"
#include "zelhook.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelstate.h"
#include "zeltree.h"
#include "zelwatch.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

StringArray panelize_list(64, 64);
bool panelize_find_results = false;

// ---------------------------------------------------------------- adding entries

static bool mask_matches(const char *name)
{
    for (int i = 0; i < files_mask_list.count(); i++) {
        if (match_name(files_mask_list.token(i), name, MN_CASEFOLD) == 0)
            return true;
    }
    return false;
}

// A dot name is hidden by its name alone; only the others need their
// stored flags read.
static bool hidden_entry(FileEntry *fi)
{
    if (fi->attrs() & ATTR_HIDDEN)
        return true;
    fi->read_stored_flags();
    return (fi->attrs() & (ATTR_HIDDEN | ATTR_SYSTEM)) != 0;
}

// The entry goes into the list unless filtered (the file mask for a file,
// the hidden-file option) is set and it fails them.
static int add_listed(const char *name, const FileStatus *st, int link, bool filtered)
{
    const char *base = path_last_part(name);
    if (std::strcmp(base, ".") == 0 || std::strcmp(base, "..") == 0)
        return 0;
    bool is_dir = st && mode_is_dir(st->mode);
    if (filtered && !is_dir && !mask_matches(base))
        return 0;

    FileEntry *fi = FileEntry::make(name, st, link);
    if (filtered && !opt.show_hidden && hidden_entry(fi)) {
        delete fi;
        return 0;
    }
    files_list[files_count++] = fi;

    if (opt.tree_sizes && work_mode == WM_NORMAL && fi->_is_dir)
        fi->set_size(tree_size_of(entry_full_name(fi, 1)));

    if (files_count % 327 == 0)
        op_hook->step(Step::reading, nullptr, nullptr, files_count);
    return 0;
}

int add_entry(const char *name, const FileStatus *st, int link)
{
    return add_listed(name, st, link, true);
}

// The record of a name: stat, or lstat for a dangling link.
// Returns 0 when the name exists.
// ---------------------------------------------------------------- directory

static bool walk_stopped = false;

static WalkAnswer directory_visitor(const WalkEntry &e)
{
    if (op_hook->cancel()) {
        walk_stopped = true;
        return WalkAnswer::stop;
    }
    if (e.kind == WalkEvent::dir_done || e.kind == WalkEvent::dir_error)
        return WalkAnswer::go_on;
    const char *name = e.path;
    if (name[0] == '.' && name[1] == '/')
        name += 2;
    // The walk gives the link's own record; a link to a directory is listed
    // as the directory it points at.
    const FileStatus *st = &e.st;
    FileStatus target;
    if (e.is_link && plat_stat(name, target) == 0)
        st = &target;
    add_entry(name, st, e.is_link ? 1 : 0);
    return WalkAnswer::go_on;
}

static void walk_work_dir(int recursive)
{
    walk_stopped = false;
    // A plain listing is taken as it is read: a huge directory is never held
    // twice, once as names and once as entries.
    walk_dir(".", directory_visitor, recursive ? -1 : 1, recursive ? 0 : WALK_STREAM);
}

static void automount(int recursive)
{
    // A fresh mkstemp file rather than a fixed name in a shared directory,
    // which another user could plant as a link.
    String prefix;
    prefix.assign("zel_automount_error.");
    prefix.append(user_name.c_text());
    std::string err_file;
    if (plat_make_temp_file(prefix.c_text(), err_file) != 0)
        return;

    String cmd;
    cmd.assign("mount ");
    cmd.append(plat_shell_quote(work_path.c_text()).c_str());
    cmd.append(" 2>");
    cmd.append(plat_shell_quote(err_file.c_str()).c_str());

    plat_chdir("/");
    op_hook->step(Step::automount, cmd.c_text(), nullptr, -1);
    int rc = plat_system(cmd.c_text());
    if (rc == 0) {
        clear_files_list();
        plat_chdir(work_path.c_text());
        walk_work_dir(recursive);
    } else {
        char reason[100] = "";
        FILE *f = std::fopen(err_file.c_str(), "r");
        if (f) {
            if (!std::fgets(reason, sizeof reason, f))
                reason[0] = 0;
            std::fclose(f);
        }
        for (char *p = reason; *p; p++)
            if (*p == '\n' || *p == '\r')
                *p = ' ';
        op_hook->step(Step::automount_failed, reason, nullptr, -1);
        plat_chdir(work_path.c_text());
    }
    std::remove(err_file.c_str());
}

void read_directory(int recursive)
{
    walk_work_dir(recursive);
    if (opt.auto_mount && files_count == 1 && text_compare_nocase(files_list[0]->name(), "automount") == 0)
        automount(recursive);
}

// ---------------------------------------------------------------- panelizers

// One output line of a panelizer: words at single separators; an empty
// word ends the line. Returns 1 when the list is full.
static int add_panelizer_line(char *line)
{
    trim(line, " \t\r\n");
    char *p = line;
    while (*p) {
        char *end = p + std::strcspn(p, " \t:;");
        if (end == p)
            break;
        bool last = *end == 0;
        *end = 0;
        FileStatus st;
        int link;
        if (entry_status_link(p, st, link) == 0 && add_entry(p, &st, link))
            return 1;
        if (last)
            break;
        p = end + 1;
    }
    return 0;
}

// One whole line of any length (without its line feed); false at the end.
static bool read_whole_line(FILE *f, std::string &line)
{
    line.clear();
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, f)) {
        line += chunk;
        if (!line.empty() && line.back() == '\n')
            return true;
    }
    return !line.empty();
}

void read_external_panelizer()
{
    if (external_panelizer.length() == 0)
        return;
    op_hook->step(Step::reading_panelizer, external_panelizer.c_text(), nullptr, -1);
    FILE *pipe = plat_open_pipe(external_panelizer.c_text());
    if (pipe) {
        std::string line;
        while (read_whole_line(pipe, line)) {
            if (add_panelizer_line(line.data()))
                break;
        }
        plat_close_pipe(pipe);
    }
    external_panelizer.assign("");
}

// The paths of the panelize list, filtered by the masks and the hidden
// rule or not; a path that is gone is listed with an empty record.
static void read_path_list(bool filtered)
{
    for (int i = 0; i < panelize_list.count(); i++) {
        const char *path = panelize_list.get(i);
        FileStatus st;
        int link;
        entry_status_link(path, st, link);
        if (add_listed(path, &st, link, filtered))
            break;
    }
    panelize_list.destroy_all();
}

void read_panelize_list()
{
    read_path_list(true);
}

// The hits of file find, panelized: exactly the paths found.
void read_find_results()
{
    read_path_list(false);
    panelize_find_results = false;
}

// ---------------------------------------------------------------- rescan

namespace {

namespace {

// A member as an entry of the list: a status record that is all zero but
// the type and the size.
bool add_member(const ArchiveMember &m, void *)
{
    FileStatus st;
    st.mode = m.dir ? MODE_DIR : MODE_REG;
    st.size = m.size;
    int before = files_count;
    if (add_entry(m.name.c_str(), &st, 0))
        return true;
    if (m.dir && files_count > before)
        files_list[files_count - 1]->set_size(double(m.size));
    return false;
}

} // namespace

// Where the list comes from. The archive joins here.
enum class ListSource { archive, panelizer, find_results, path_list, directory };

ListSource list_source()
{
    if (archive_name.length())
        return ListSource::archive;
    if (external_panelizer.length())
        return ListSource::panelizer;
    if (panelize_list.count())
        return panelize_find_results ? ListSource::find_results : ListSource::path_list;
    return ListSource::directory;
}

} // namespace

void rescan_files(int recursive)
{
    op_hook->start();
    op_hook->step(Step::reading, nullptr, nullptr, -1);
    clear_files_list();

    if (opt.tree_sizes && tree_empty()) {
        tree_load();
        if (tree_empty() && opt.auto_tree)
            tree_rebuild();
    }

    ColorCache colors;
    ListSource source = list_source();
    watch_list_read(source == ListSource::directory && !recursive);
    if (source == ListSource::archive)
        DK_ASSERT_TEXT(work_mode == WM_ARCHIVE, "work_mode == WM_ARCHIVE");
    else
        DK_ASSERT_TEXT(work_mode == WM_NORMAL, "work_mode == WM_NORMAL");
    switch (source) {
    case ListSource::archive:
        archive_list(recursive, add_member);
        break;
    case ListSource::panelizer:
        read_external_panelizer();
        break;
    case ListSource::find_results:
        read_find_results();
        break;
    case ListSource::path_list:
        read_panelize_list();
        break;
    case ListSource::directory:
        read_directory(recursive);
        break;
    }

    file_list_index.min = 0;
    file_list_index.max = files_count - 1;
    file_list_index.page = 0;
    file_list_index.page_size = list_rows();

    update_totals();
    clamp_cursor();
    sort_files();

    file_list_index.go(0);
    op_hook->step(Step::read_done, nullptr, nullptr, -1);
    if (source == ListSource::archive && archive_unreadable)
        op_hook->step(archive_script_missing ? Step::archive_script_missing : Step::archive_unreadable,
                      archive_name.c_text(), nullptr, -1);
    list_changed(LIST_ROWS);
}

namespace {

// Names are kept in a set rather than a ":a:b:" text: a name holding ":"
// must not select its neighbours, and a large selection stays fast.
using NameSet = std::unordered_set<std::string>;

NameSet selected_names()
{
    NameSet selected;
    for (int i = 0; i < files_count; i++)
        if (files_list[i]->_sel)
            selected.insert(files_list[i]->name());
    return selected;
}

void select_names(const NameSet &selected)
{
    if (selected.empty())
        return;
    for (int i = 0; i < files_count; i++)
        files_list[i]->_sel = selected.count(files_list[i]->name()) ? 1 : 0;
    update_totals();
}

} // namespace

void rescan_keep_selection(int recursive)
{
    int index = file_list_index.pos;
    NameSet selected;
    if (opt.keep_selection)
        selected = selected_names();
    rescan_files(recursive);
    select_names(selected);
    // Clamped before the window is placed: a list that shrank below the old
    // index would otherwise keep a window past its end and show no entry.
    if (index > files_count - 1)
        index = files_count - 1;
    if (index < 0)
        index = 0;
    file_list_index.go(index);
    clamp_cursor();
}

namespace {

// How far on each side of the cursor an entry may stand to take the
// cursor when the cursor's own entry went.
constexpr int CURSOR_NEIGHBOURS = 16;

// The names the cursor may land on after a re-read, the best first: its
// own entry, then those after and before it in turns.
std::vector<std::string> cursor_names()
{
    std::vector<std::string> names;
    int pos = file_list_index.pos;
    if (files_count == 0)
        return names;
    names.emplace_back(files_list[pos]->name());
    for (int d = 1; d <= CURSOR_NEIGHBOURS; d++) {
        if (pos + d < files_count)
            names.emplace_back(files_list[pos + d]->name());
        if (pos - d >= 0)
            names.emplace_back(files_list[pos - d]->name());
    }
    return names;
}

// The index of the best of names still listed; -1 when none is. One look
// at each entry, however long the list.
int best_listed(const std::vector<std::string> &names)
{
    std::unordered_map<std::string_view, int> rank;
    for (size_t i = 0; i < names.size(); i++)
        rank.emplace(names[i], int(i));
    int best = int(names.size()), at = -1;
    for (int i = 0; i < files_count && best > 0; i++) {
        auto it = rank.find(files_list[i]->name());
        if (it != rank.end() && it->second < best) {
            best = it->second;
            at = i;
        }
    }
    return at;
}

// The list as it was, kept while a re-read that may give up runs.
struct HeldList {
    FileSlots slots;
    int count = 0;
    FileTotals totals;
    ScrollRange index{};
};

void hold_list(HeldList &held)
{
    held.slots.swap(files_list);
    held.count = files_count;
    held.totals = totals;
    held.index = file_list_index;
    files_count = 0;
}

void drop_held(HeldList &held)
{
    for (int i = 0; i < held.slots.slots(); i++)
        delete held.slots[i];
    held.slots.forget();
}

void restore_held(HeldList &held)
{
    clear_files_list();
    files_list.swap(held.slots);
    files_count = held.count;
    totals = held.totals;
    file_list_index = held.index;
    list_changed(LIST_ROWS);
}

} // namespace

bool rescan_live(OpHook &hook)
{
    int pos = file_list_index.pos, page = file_list_index.page;
    std::vector<std::string> names = cursor_names();
    NameSet selected = selected_names();
    HeldList held;
    hold_list(held);
    OpHook *saved = op_hook;
    op_hook = &hook;
    rescan_files(0);
    op_hook = saved;
    if (walk_stopped) {
        restore_held(held);
        return false;
    }
    drop_held(held);
    select_names(selected);

    int at = best_listed(names);
    if (at < 0)
        at = pos < files_count ? pos : files_count - 1;
    file_list_index.go(at < 0 ? 0 : at);
    // The window stays where it was while it still shows the cursor.
    if (page <= at && at < page + file_list_index.page_size)
        file_list_index.page = page;
    clamp_cursor();
    return true;
}

// ---------------------------------------------------------------- sorting

static int sign(long long v)
{
    return (v > 0) - (v < 0);
}

static bool all_digits(const char *p, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (p[i] < '0' || p[i] > '9')
            return false;
    return true;
}

// Compares two digit runs by value without overflowing on long runs.
static int compare_digit_runs(const char *a, size_t na, const char *b, size_t nb)
{
    for (; na && *a == '0'; a++, na--) {
    }
    for (; nb && *b == '0'; b++, nb--) {
    }
    if (na != nb)
        return na < nb ? -1 : 1;
    return na ? sign(std::memcmp(a, b, na)) : 0;
}

int compare_name_numeric(const char *a, const char *b)
{
    size_t k = 0;
    while (a[k] && a[k] == b[k])
        k++;
    if (!a[k])
        return b[k] ? -1 : 0;
    if (!b[k])
        return 1;
    // Digits shared by both names belong to the numbers being compared:
    // file19 and file100 are 19 and 100, not 9 and 00.
    while (k > 0 && a[k - 1] >= '0' && a[k - 1] <= '9')
        k--;
    const char *ra = a + k, *rb = b + k;
    size_t na = std::strcspn(ra, "."), nb = std::strcspn(rb, ".");
    if (all_digits(ra, na) && all_digits(rb, nb))
        return compare_digit_runs(ra, na, rb, nb);
    return text_compare_nocase(a, b);
}

static int compare_ids(unsigned e, unsigned p)
{
    return (p > e) - (p < e);
}

// The order of the attribute strings "DV----RHSA" as a number: letters
// come after "-", so each flag set weighs more than every flag after it.
static unsigned attr_order_key(unsigned attrs)
{
    static const unsigned by_position[] = {ATTR_DIR, ATTR_VOLUME, ATTR_READONLY, ATTR_HIDDEN, ATTR_SYSTEM,
                                           ATTR_ARCHIVE};
    unsigned key = 0;
    for (unsigned bit : by_position)
        key = key << 1 | ((attrs & bit) ? 1 : 0);
    return key;
}

static int primary_compare(const FileEntry *e, const FileEntry *p)
{
    switch (opt.sort_order) {
    case 'N':
        return text_compare_nocase(e->name(), p->name());
    case 'M':
        return compare_name_numeric(e->name(), p->name());
    case 'E':
        return text_compare_nocase(e->ext(), p->ext());
    case 'S': {
        double se = e->counted_size(), sp = p->counted_size();
        return (se > sp) - (se < sp);
    }
    case 'T':
    case 'D': {
        uint64_t te = (uint64_t)entry_time(e, opt.time_type);
        uint64_t tp = (uint64_t)entry_time(p, opt.time_type);
        return (te > tp) - (te < tp);
    }
    case 'A':
    {
        // sort_files has read the stored flags of every entry before.
        unsigned ke = attr_order_key(e->attrs()), kp = attr_order_key(p->attrs());
        return (ke > kp) - (ke < kp);
    }
    case 'O': {
        int r = compare_ids(e->_st.uid, p->_st.uid);
        return r ? r : compare_ids(e->_st.gid, p->_st.gid);
    }
    case 'G': {
        int r = compare_ids(e->_st.gid, p->_st.gid);
        return r ? r : compare_ids(e->_st.uid, p->_st.uid);
    }
    default:
        DK_ASSERT_TEXT(false, "Non valid sort order (opt.sort_order)");
        return 0;
    }
}

namespace {

// An entry with its sort key made once: eight bytes of the name folded to
// lower case, in one number that compares as the bytes do, and
// the directory mark in the low bit of the entry's address (entries are
// aligned). The name order and every order's tie-break are then decided
// without reaching into the entry for most pairs; compared so, names give
// what text_compare_nocase gives. Sixteen bytes an entry, for a million entries
// sorted at once.
//
// The key starts past the folded prefix every name of the list shares
// ("entry00" in entry0012.c, entry0013.h, ...), where names differ.
size_t key_start = 0;

class SortItem {
public:
    explicit SortItem(FileEntry *fi) : tagged_(reinterpret_cast<char *>(fi) + (fi->_is_dir ? 1 : 0))
    {
        const unsigned char *n = reinterpret_cast<const unsigned char *>(fi->name()) + key_start;
        for (int i = 0; i < 8; i++) {
            prefix_ = prefix_ << 8 | uint64_t(ascii_lower(*n));
            if (*n)
                n++;
        }
    }
    FileEntry *entry() const { return reinterpret_cast<FileEntry *>(tagged_ - (dir() ? 1 : 0)); }
    bool dir() const { return reinterpret_cast<uintptr_t>(tagged_) & 1; }
    // The folded name order.
    int compare_names(const SortItem &o) const
    {
        if (prefix_ != o.prefix_)
            return prefix_ < o.prefix_ ? -1 : 1;
        // Equal first bytes: a name shorter than eight ends within them, and
        // both names are equal.
        if ((prefix_ & 0xff) == 0)
            return 0;
        return text_compare_nocase(entry()->name() + key_start + 8, o.entry()->name() + key_start + 8);
    }

private:
    // The entry's address, plus one for a directory (entries are aligned).
    char *tagged_;
    uint64_t prefix_ = 0;
};
static_assert(alignof(FileEntry) > 1, "the directory mark needs a free low bit");

// The length of the folded prefix that the names of the list share.
size_t shared_prefix()
{
    const char *first = files_list[0]->name();
    size_t n = std::strlen(first);
    for (int i = 1; i < files_count && n > 0; i++) {
        const char *name = files_list[i]->name();
        size_t k = 0;
        while (k < n && name[k] && ascii_lower((unsigned char)name[k]) == ascii_lower((unsigned char)first[k]))
            k++;
        n = k;
    }
    return n;
}

int compare_items(const SortItem &e, const SortItem &pivot)
{
    if (e.dir() != pivot.dir())
        return e.dir() ? -1 : 1;
    if (opt.sort_order == 'U')
        return 0;
    int r = opt.sort_order == 'N' ? 0 : primary_compare(e.entry(), pivot.entry());
    if (r == 0)
        r = e.compare_names(pivot);
    r = sign(r);
    return opt.sort_direction == 'D' ? -r : r;
}

// The orders as function objects, so that the sort inlines them: the list's
// options decide each pair, but the usual order (by name, ascending) is
// decided without reading them; both give the same answers for it.
struct OptionsOrder {
    int operator()(const SortItem &e, const SortItem &p) const { return compare_items(e, p); }
};
struct NameOrder {
    int operator()(const SortItem &e, const SortItem &p) const
    {
        if (e.dir() != p.dir())
            return e.dir() ? -1 : 1;
        return sign(e.compare_names(p));
    }
};

// The order left for equal keys ('U') depends on this exact partition scheme.
template <class Order>
void quick_sort(std::vector<SortItem> &v, int lo, int hi, const Order &order)
{
    const SortItem pivot = v[size_t((lo + hi) / 2)];
    int i = lo, j = hi;
    do {
        while (order(v[size_t(i)], pivot) == -1)
            i++;
        while (order(v[size_t(j)], pivot) == 1)
            j--;
        if (i <= j) {
            std::swap(v[size_t(i)], v[size_t(j)]);
            i++;
            j--;
        }
    } while (i <= j);
    if (lo < j)
        quick_sort(v, lo, j, order);
    if (i < hi)
        quick_sort(v, i, hi, order);
}

} // namespace

void sort_files()
{
    if (files_count < 1)
        return;
    DK_ASSERT_TEXT(opt.sort_direction == 'A' || opt.sort_direction == 'D',
                   "opt.sort_direction == 'A' || opt.sort_direction == 'D'");
    std::string current;
    int pos = file_list_index.pos;
    if (pos >= 0 && pos < files_count)
        current = files_list[pos]->name();
    if (opt.sort_order == 'A')
        for (int i = 0; i < files_count; i++)
            files_list[i]->read_stored_flags();
    key_start = shared_prefix();
    std::vector<SortItem> order;
    order.reserve(size_t(files_count));
    for (int i = 0; i < files_count; i++)
        order.emplace_back(files_list[i]);
    if (opt.sort_order == 'N' && opt.sort_direction == 'A')
        quick_sort(order, 0, files_count - 1, NameOrder{});
    else
        quick_sort(order, 0, files_count - 1, OptionsOrder{});
    for (int i = 0; i < files_count; i++)
        files_list[i] = order[size_t(i)].entry();
    list_changed(LIST_ORDER);
    if (current.empty())
        return;
    go_to_entry(current.c_str());
}
