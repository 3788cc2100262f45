// The file find engine: masks, the content test, result lines, the walk.
#include "zelfind.h"

#include "clusters.h"
#include "dkstring.h"
#include "dkuti.h"
#include "fnmatch.h"
#include "platform.h"
#include "zelhist.h"
#include "zelhook.h"
#include "zelsizes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

TextSplitter find_masks;
String find_pattern;
bool find_pattern_nocase = false;
String find_start_path;

namespace {

// The hook and the clock of the walk that is running.
OpHook *find_hook = nullptr;
time_t find_now = 0;
bool find_stopped = false;

const char RESULT_SEPARATOR[] = " | ";

// Only regular files are searched (a link by what it points at): a FIFO
// without a writer would block the walk, and a directory holds no text.
// The file is opened by its name in its directory, which reaches it at any
// depth.
bool holds_pattern(const WalkEntry &e)
{
    FileStatus target = e.st;
    if (e.is_link && plat_stat(e.path, target) != 0)
        return false;
    if (!mode_is_reg(target.mode))
        return false;
    PlatFd fd;
    int64_t size = 0;
    if (plat_open_regular_at(e.at.dir(), e.at.name(), fd, size) != 0)
        return false;
    return search_descriptor(find_pattern.c_text(), fd.get(), size, find_pattern_nocase ? 1 : 0, 0) >= 0;
}

} // namespace

std::string find_result_line(const char *path, const FileStatus &st, time_t now)
{
    char when[32];
    short_time_text(time_t(st.mtime), when, now);
    char size[32];
    if (mode_is_dir(st.mode))
        std::strcpy(size, "[DIR]");
    else
        size_text(double(st.size), size);
    std::string line = when;
    line += ' ';
    size_t width = std::strlen(size);
    if (width < 5)
        line.append(5 - width, ' ');
    line += size;
    line += RESULT_SEPARATOR;
    line += path;
    return line;
}

const char *find_result_path(const char *line)
{
    const char *sep = std::strstr(line, RESULT_SEPARATOR);
    return sep ? sep + std::strlen(RESULT_SEPARATOR) : line;
}

bool find_pattern_usable()
{
    if (find_pattern.char_at(0) != '~')
        return true;
    return search_regex_usable(find_pattern.c_text() + 1, find_pattern_nocase);
}

bool find_name_matches(const char *path)
{
    const char *name = path_last_part(path);
    for (int i = 0; i < find_masks.count(); i++)
        if (match_name(find_masks.token(i), name, MN_CASEFOLD) == 0)
            return true;
    return false;
}

WalkAnswer find_visit(const WalkEntry &e)
{
    OpHook &hook = find_hook ? *find_hook : *op_hook;
    if (hook.cancel()) {
        find_stopped = true;
        return WalkAnswer::stop;
    }
    // An unreadable directory is left out; its own entry was already seen.
    if (e.kind == WalkEvent::dir_done || e.kind == WalkEvent::dir_error)
        return e.kind == WalkEvent::dir_error ? WalkAnswer::skip : WalkAnswer::go_on;
    if (e.kind == WalkEvent::dir)
        hook.step(Step::find_dir, e.path, nullptr, -1);
    if (!find_name_matches(e.path))
        return WalkAnswer::go_on;
    if (find_pattern.length()) {
        if (e.kind == WalkEvent::dir || e.kind == WalkEvent::no_status || !holds_pattern(e))
            return WalkAnswer::go_on;
    }
    // The walk gave the kind alone; a hit's line needs its size and time.
    FileStatus full;
    if (e.kind == WalkEvent::no_status || plat_lstat_at(e.at.dir(), e.at.name(), full) != 0)
        full = e.st;
    std::string line = find_result_line(e.path, full, find_now);
    find_results.append(line.c_str());
    hook.step(Step::find_hit, line.c_str(), nullptr, -1);
    return WalkAnswer::go_on;
}

int find_files(OpHook &hook, bool *stopped)
{
    find_results.destroy_all();
    find_hook = &hook;
    find_now = std::time(nullptr);
    find_stopped = false;
    hook.start();
    walk_dir(find_start_path.c_text(), find_visit, -1, WALK_TYPE_ONLY);
    find_hook = nullptr;
    if (stopped)
        *stopped = find_stopped;
    return find_results.count();
}
