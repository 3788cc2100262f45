#include "zelsel.h"

#include "dkstring.h"
#include "dkuti.h"
#include "fnmatch.h"
#include "platform.h"
#include "zelhook.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelstate.h"
#include "zelwatch.h"

#include <cstdlib>
#include <cstring>
#include <string>

// ---------------------------------------------------------------- masks

void expand_mask(String &mask)
{
    if (std::strpbrk(mask.c_text(), "*?"))
        return;
    mask.append("*");
    if (mask.char_at(0) == '.')
        mask.insert(0, "*");
    mask.replace_all("**", "*");
}

void select_by_masks(const char *text, MaskOp op, bool expand)
{
    TextSplitter masks(" ", 32);
    masks.split(text);
    int flag = op == MaskOp::sub ? 0 : 1;
    String mask;
    while (masks.next_token(mask)) {
        if (expand)
            expand_mask(mask);
        for (int i = 0; i < files_count; i++) {
            FileEntry *fi = files_list[i];
            if (op == MaskOp::add_files && fi->_is_dir)
                continue;
            if (match_name(mask.c_text(), fi->name(), MN_CASEFOLD) == 0)
                fi->_sel = flag;
        }
    }
}

// ---------------------------------------------------------------- whole list

void select_all(bool with_dirs)
{
    for (int i = 0; i < files_count; i++)
        if (with_dirs || !files_list[i]->_is_dir)
            files_list[i]->_sel = 1;
}

void select_reverse()
{
    for (int i = 0; i < files_count; i++)
        if (!files_list[i]->_is_dir)
            files_list[i]->_sel = !files_list[i]->_sel;
}

void select_clear()
{
    for (int i = 0; i < files_count; i++)
        files_list[i]->_sel = 0;
}

static bool hidden_by(const FileEntry *fi, HideWhat what)
{
    switch (what) {
    case HideWhat::unselected: return !fi->_sel;
    case HideWhat::selected: return fi->_sel != 0;
    case HideWhat::dirs: return fi->_is_dir != 0;
    case HideWhat::dotfiles: return fi->name()[0] == '.';
    }
    return false;
}

void hide_entries(HideWhat what)
{
    bool any = false;
    for (int i = 0; i < files_count; i++) {
        if (!hidden_by(files_list[i], what))
            continue;
        delete files_list[i];
        files_list[i] = nullptr;
        any = true;
    }
    pack_files_list();
    // A list with entries hidden stays as it is: reading the directory again
    // on a change made elsewhere would bring them back.
    if (any)
        watch_stop();
}

// ---------------------------------------------------------------- different

// Both files are read in blocks of this size.
constexpr int COMPARE_BLOCK = 262144;

// Only regular files are opened for their contents: a FIFO without a writer
// would block the pass, a device could be endless.
static bool regular_file(const FileStatus &st)
{
    return mode_is_reg(st.mode);
}

int files_differ(const char *a, const char *b, const char *name)
{
    String p, q;
    p.assign(name[0] == '/' ? "" : a);
    p.append(name);
    q.assign(b);
    q.append(name);
    // A status that cannot be read is either no name at all or a dangling
    // link: only then is the name itself looked for.
    FileStatus ps, qs;
    bool p_read = plat_stat(p.c_text(), ps) == 0, q_read = plat_stat(q.c_text(), qs) == 0;
    if (!p_read && !plat_exists(p.c_text()))
        return 1;
    if (!q_read && !plat_exists(q.c_text()))
        return 2;
    if (!p_read)
        return 3;
    if (!q_read)
        return 4;
    if (mode_is_dir(ps.mode))
        return 5;
    if (mode_is_dir(qs.mode))
        return 6;
    if (ps.size != qs.size)
        return 7;
    // One file is never different from itself, whatever it is.
    if (ps.dev == qs.dev && ps.ino == qs.ino)
        return 0;
    if (!regular_file(ps) || !regular_file(qs))
        return 8;
    int64_t pc = crc32_file(p.c_text(), COMPARE_BLOCK);
    int64_t qc = crc32_file(q.c_text(), COMPARE_BLOCK);
    // A file that cannot be read counts as different, even from another
    // one that cannot be read either.
    if (pc < 0 || qc < 0 || pc != qc)
        return 8;
    return 0;
}

bool select_different(const char *target, OpHook &hook)
{
    hook.start();
    for (int i = 0; i < files_count; i++) {
        FileEntry *fi = files_list[i];
        if (fi->_is_dir)
            continue;
        if (hook.cancel())
            return false;
        hook.step(Step::comparing, fi->name(), "", -1);
        fi->_sel = files_differ(work_path.c_text(), target, fi->name()) != 0;
    }
    return true;
}

// ---------------------------------------------------------------- same

bool time_texts_equal(time_t t1, time_t t2, TimePrecision precision)
{
    String a = time_text(t1), b = time_text(t2);
    const char *x = a.c_text(), *y = b.c_text();
    switch (precision) {
    case TimePrecision::full:
        return std::strcmp(x, y) == 0;
    case TimePrecision::date:
        return std::strncmp(x, y, 11) == 0 && std::strcmp(x + 20, y + 20) == 0;
    case TimePrecision::time:
        return std::strncmp(x + 11, y + 11, 8) == 0;
    case TimePrecision::minute:
        return std::strncmp(x + 11, y + 11, 5) == 0;
    }
    return false;
}

// Letter case folded for ASCII letters only, as the file masks fold it.
static bool equal_nocase(const char *a, const char *b)
{
    return text_compare_nocase(a, b) == 0;
}

static bool same_time(const FileEntry *a, const FileEntry *b, int time_type, TimePrecision p)
{
    return time_texts_equal(time_t(entry_time(a, time_type)), time_t(entry_time(b, time_type)), p);
}

static bool same_as(const FileEntry *a, const FileEntry *b, SameWhat what, int time_type)
{
    switch (what) {
    case SameWhat::name: return equal_nocase(a->name(), b->name());
    case SameWhat::ext: return equal_nocase(a->ext(), b->ext());
    case SameWhat::size: return a->counted_size() == b->counted_size();
    case SameWhat::time: return same_time(a, b, time_type, TimePrecision::time);
    case SameWhat::time_minute: return same_time(a, b, time_type, TimePrecision::minute);
    case SameWhat::date: return same_time(a, b, time_type, TimePrecision::date);
    case SameWhat::date_time: return same_time(a, b, time_type, TimePrecision::full);
    case SameWhat::mode: return a->_st.mode == b->_st.mode;
    case SameWhat::type: return std::strcmp(a->_type_str, b->_type_str) == 0;
    }
    return false;
}

void select_same(SameWhat what)
{
    int time_type = opt.time_type;
    if (files_count < 1)
        return;
    const FileEntry *ref = current_entry();
    for (int i = 0; i < files_count; i++)
        files_list[i]->_sel = same_as(files_list[i], ref, what, time_type);
}

// ---------------------------------------------------------------- content

bool content_pattern_usable(const char *pattern, bool ignore_case)
{
    size_t n = std::strlen(pattern);
    if (n == 0 || n >= size_t(MAX_PATTERN))
        return false;
    unsigned char bytes[MAX_PATTERN];
    switch (pattern[0]) {
    case '~':
        return search_regex_usable(pattern + 1, ignore_case);
    case '$':
        return hex_decode(pattern + 1, bytes) > 0;
    case '\\':
        return n > 1;
    default:
        return true;
    }
}

bool select_by_content(const char *pattern, bool ignore_case, OpHook &hook)
{
    hook.start();
    double done = 0;
    for (int i = 0; i < files_count; i++) {
        FileEntry *fi = files_list[i];
        done += fi->counted_size();
        if (fi->_is_dir)
            continue;
        if (hook.cancel())
            return false;
        // search_file opens regular files only (a link by what it points
        // at), so a FIFO or a device is never read.
        fi->_sel = search_file(pattern, entry_full_name(fi, 0), ignore_case, 0) >= 0;
        hook.scanned(fi->name(), fi->counted_size(), done, totals.files_size);
    }
    return true;
}
