// The directory tree model: rebuild, marks, zel.tre, and the look-ups of the
// file list, change directory and the sizes.
#include "zeltree.h"

#include "clusters.h"
#include "dkstring.h"
#include "dkuti.h"
#include "platform.h"
#include "zelhook.h"
#include "zelopt.h"
#include "zelstate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

StringArray dir_tree(1024, 1024);
int tree_modified = 0;

namespace {

// Paths on Linux may be this long; a longer line in zel.tre is not ours.
constexpr size_t TREE_LINE_LIMIT = TREE_PATH_POS + PLAT_PATH_MAX;
constexpr int SIZE_FIELD = 14;

// The line tree_find found last: the file list asks for many directories of
// one parent in a row, and they stand together.
int find_pos = 0;

// A stored line against a typed path: letters without case, and a "/" of
// the path also matches a separator the marks turned into a backslash.
bool same_path_nocase(const char *line, const char *path, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        if (path[i] == '/' && line[i] == '\\')
            continue;
        if (ascii_lower((unsigned char)line[i]) != ascii_lower((unsigned char)path[i]))
            return false;
    }
    return true;
}

// The size figure in its 14 characters. A figure too wide for the field
// with its commas loses them, and one still too wide is written with an
// exponent: the path must always start at the same place.
std::string size_field(double size)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", size);
    if (std::strlen(buf) + (std::strlen(buf) - 1) / 3 <= size_t(SIZE_FIELD))
        group_digits(buf);
    if (std::strlen(buf) > size_t(SIZE_FIELD))
        std::snprintf(buf, sizeof buf, "%.6e", size);
    char field[SIZE_FIELD + 1];
    std::snprintf(field, sizeof field, "%*s", SIZE_FIELD, buf);
    return field;
}

double size_from(const char *line)
{
    char digits[TREE_PATH_POS + 1];
    int n = 0;
    for (int i = 0; i < TREE_PATH_POS && line[i]; i++)
        if (line[i] != ',')
            digits[n++] = line[i];
    digits[n] = 0;
    char *end = nullptr;
    double v = std::strtod(digits, &end);
    while (end && *end == ' ')
        end++;
    return (end && *end == 0 && end != digits) ? v : -2;
}

// A line as the rebuild writes it: figure, two spaces, a path from the root
// ending in "/", nothing else. Anything else in zel.tre is damage.
bool is_tree_line(const char *line, size_t len)
{
    if (len < TREE_PATH_POS + 1 || len > TREE_LINE_LIMIT)
        return false;
    if (line[14] != ' ' || line[15] != ' ' || line[len - 1] != '/')
        return false;
    if (line[TREE_PATH_POS] != '/' && line[TREE_PATH_POS] != '\\')
        return false;
    return size_from(line) != -2;
}

bool trimmed(const char *path)
{
    size_t len = std::strlen(path);
    for (int i = 0; i < trim_tree.count(); i++) {
        const char *t = trim_tree.token(i);
        size_t tl = std::strlen(t);
        // "/proc/" names the same directory as "/proc".
        while (tl > 1 && t[tl - 1] == '/')
            tl--;
        if (tl == len && text_equal_nocase(t, path, len))
            return true;
    }
    return false;
}

// One directory of the walk: its line (placed before those below it) and
// the bytes of the entries directly inside.
struct OpenDir {
    size_t line;
    double bytes;
};

} // namespace

bool tree_empty()
{
    return dir_tree.count() == 0;
}

std::string tree_line(double size, const char *path)
{
    return size_field(size) + "  " + path;
}

void tree_marks(std::vector<std::string> &lines)
{
    const std::string empty;
    for (size_t i = lines.size(); i-- > 0;) {
        std::string &line = lines[i];
        const std::string &below = i + 1 < lines.size() ? lines[i + 1] : empty;
        // The last two separators (before the own name and the final one)
        // always stay.
        size_t last = line.size() - 1;
        size_t own = line.find_last_of("/\\", last - 1);
        if (own == std::string::npos || own < size_t(TREE_PATH_POS))
            continue;
        for (size_t p = TREE_PATH_POS; p < own; p++) {
            if (line[p] != '/' && line[p] != '\\')
                continue;
            bool continued = p < below.size() && below[p] == '/' && p != below.size() - 1;
            line[p] = continued ? '/' : '\\';
        }
    }
}

int tree_load()
{
    return tree_load(*op_hook);
}

int tree_load(OpHook &hook)
{
    FILE *f = state_kept ? std::fopen(tree_file.c_text(), "r") : nullptr;
    if (!f) {
        hook.step(Step::tree_load_failed, tree_file.c_text(), nullptr, -1);
        return -1;
    }
    dir_tree.destroy_all();
    // A line longer than any path, or one holding a NUL byte, is no line
    // of ours: it is dropped whole, never kept in pieces.
    std::string line;
    bool bad = false;
    for (int c; (c = getc_unlocked(f)) != EOF;) {
        if (c != '\n') {
            bad = bad || c == 0 || line.size() >= TREE_LINE_LIMIT;
            if (!bad)
                line += char(c);
            continue;
        }
        if (!bad && is_tree_line(line.c_str(), line.size()))
            dir_tree.append(line.c_str());
        line.clear();
        bad = false;
    }
    std::fclose(f);
    find_pos = 0;
    tree_modified = 0;
    hook.step(Step::tree_loaded, tree_file.c_text(), nullptr, dir_tree.count());
    return 0;
}

int tree_save()
{
    return tree_save(*op_hook);
}

int tree_save(OpHook &hook)
{
    if (!state_kept || dir_tree.save(tree_file.c_text()) != 0) {
        hook.step(Step::tree_save_failed, tree_file.c_text(), nullptr, -1);
        return -1;
    }
    tree_modified = 0;
    hook.step(Step::tree_saved, tree_file.c_text(), nullptr, dir_tree.count());
    return 0;
}

void tree_drop()
{
    if (tree_modified)
        tree_save();
    dir_tree.destroy_all();
    find_pos = 0;
    tree_modified = 0;
}

int tree_rebuild()
{
    return tree_rebuild("/", *op_hook);
}

// The walk gives each directory before its entries (its line is placed
// there, so the lines come in pre-order) and after them (its figure is
// known then). A directory whose walk did not end has no line.
int tree_rebuild(const char *root, OpHook &hook)
{
    hook.start();
    dir_tree.destroy_all();
    find_pos = 0;
    hook.step(Step::tree_rebuilding, root, nullptr, -1);
    std::vector<std::string> lines;
    std::vector<OpenDir> open;
    bool stopped = hook.cancel();
    if (!stopped) {
        int r = walk_dir(root, [&](const WalkEntry &e) {
            const char *p = e.path;
            switch (e.kind) {
            case WalkEvent::dir:
                if (trimmed(p))
                    return WalkAnswer::skip;
                // A name with a line feed cannot stand in a line of zel.tre.
                if (std::strchr(p, '\n'))
                    return WalkAnswer::skip;
                if (hook.cancel())
                    return WalkAnswer::stop;
                open.push_back({lines.size(), 0});
                lines.push_back(std::string(p) + "/");
                return WalkAnswer::go_on;
            case WalkEvent::dir_done: {
                OpenDir d = open.back();
                open.pop_back();
                std::string &line = lines[d.line];
                hook.step(Step::sized_dir, line.c_str(), nullptr, d.bytes);
                line = tree_line(d.bytes, line.c_str());
                return WalkAnswer::go_on;
            }
            case WalkEvent::file:
                if (!open.empty() && !trimmed(p))
                    open.back().bytes += double(e.st.size);
                return WalkAnswer::go_on;
            default:
                return WalkAnswer::go_on;
            }
        }, -1, WALK_READ_AHEAD);
        stopped = r == WALK_STOPPED;
    }
    // The directories still open when the walk stopped never got a figure.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        lines.erase(lines.begin() + long(it->line));
    tree_marks(lines);
    for (const std::string &line : lines)
        dir_tree.append(line.c_str());
    tree_modified = 1;
    if (opt.auto_tree)
        tree_save(hook);
    return stopped ? -1 : 0;
}

int tree_find(const char *path)
{
    int n = dir_tree.count();
    if (n == 0 || !path)
        return -1;
    size_t len = std::strlen(path);
    if (find_pos < 0 || find_pos >= n)
        find_pos = 0;
    for (int k = 0; k < n; k++) {
        int i = (find_pos + k) % n;
        const char *line = dir_tree.get(i);
        size_t ll = std::strlen(line);
        if (ll < size_t(TREE_PATH_POS) || ll - TREE_PATH_POS != len)
            continue;
        const char *lp = line + TREE_PATH_POS;
        size_t j = len;
        while (j > 0) {
            char a = path[j - 1], b = lp[j - 1];
            if (a == '/' ? (b != '/' && b != '\\') : a != b)
                break;
            j--;
        }
        if (j == 0) {
            find_pos = i;
            return i;
        }
    }
    return -1;
}

double tree_size_of(const char *path)
{
    int i = tree_find(path);
    if (i < 0)
        return -1;
    double v = size_from(dir_tree.get(i));
    return v == -2 ? -1 : v;
}

void tree_set_size(const char *path, double size)
{
    int i = tree_find(path);
    if (i < 0)
        return;
    std::string line = tree_line(size, dir_tree.get(i) + TREE_PATH_POS);
    dir_tree.set(i, line.c_str());
    tree_modified = 1;
}

int tree_find_suffix(const char *text, StringArray &list)
{
    size_t tl = std::strlen(text);
    for (int i = 0; i < dir_tree.count(); i++) {
        const char *line = dir_tree.get(i);
        size_t ll = std::strlen(line);
        if (ll < size_t(TREE_PATH_POS) || ll - TREE_PATH_POS < tl)
            continue;
        if (same_path_nocase(line + ll - tl, text, tl))
            list.append(tree_path_of(i).c_str());
    }
    return list.count();
}

std::string tree_path_of(int n)
{
    const char *line = dir_tree.get(n);
    std::string path = std::strlen(line) > size_t(TREE_PATH_POS) ? line + TREE_PATH_POS : "";
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}
