// Live refresh: what the watch of the work path has seen, and the pace.
#include "zelwatch.h"

#include "dkstring.h"
#include "platform.h"
#include "zelopt.h"
#include "zelstate.h"

#include <chrono>
#include <string>

namespace {

struct DirWatch {
    PlatFd fd;            // opened once, at the first watch
    PlatWatch handle;     // the watch of path; none: handle.dir < 0
    std::string path;
    uint64_t dev = 0, ino = 0;
    bool plain = false;   // the list read last is a plain directory listing
    bool tried = false;   // a watch of that listing was asked for
    unsigned seen = 0;    // WATCH_* bits since the list was read
};

DirWatch watch;

bool watching()
{
    return watch.handle.dir >= 0;
}

void unwatch()
{
    plat_watch_remove(watch.fd.get(), watch.handle);
    watch.path.clear();
    watch.seen = 0;
}

// The directory at path is still the one watched.
bool same_directory()
{
    FileStatus st;
    return plat_stat(watch.path.c_str(), st) == 0 && mode_is_dir(st.mode) && st.dev == watch.dev &&
           st.ino == watch.ino;
}

// Watches the work path. A directory that cannot be watched (the system's
// limit of watches reached, no permission) is simply not followed.
void arm()
{
    watch.tried = true;
    if (!watch.fd.is_open() && plat_watch_open(watch.fd) != 0)
        return;
    FileStatus st;
    if (plat_stat(work_path.c_text(), st) != 0 || plat_watch_add(watch.fd.get(), work_path.c_text(), watch.handle) != 0) {
        plat_watch_remove(watch.fd.get(), watch.handle);
        return;
    }
    watch.path = work_path.c_text();
    watch.dev = st.dev;
    watch.ino = st.ino;
}

long long steady_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

long long (*refresh_clock)() = steady_ms;

void watch_list_read(bool plain)
{
    watch.plain = plain;
    watch.tried = false;
    if (!plain || !auto_refresh) {
        unwatch();
        return;
    }
    if (watching() && watch.path == work_path.c_text() && !watch_gone()) {
        // What the directory reported so far is in the read that follows.
        unsigned before = 0;
        plat_watch_read(watch.fd.get(), watch.handle, before);
        if (!(before & WATCH_GONE) && same_directory()) {
            watch.seen = 0;
            return;
        }
    }
    unwatch();
    arm();
}

int watch_descriptor()
{
    if (!auto_refresh) {
        unwatch();
        return -1;
    }
    // Turned on (the configuration read again) over a list read without a
    // watch: what happened meanwhile is unknown, so the list is read again.
    if (watch.plain && !watching() && !watch.tried) {
        arm();
        watch.seen = watching() ? WATCH_CHANGED : 0;
    }
    return watching() ? watch.fd.get() : -1;
}

void watch_collect()
{
    if (!watching())
        return;
    unsigned what = 0;
    plat_watch_read(watch.fd.get(), watch.handle, what);
    if (what & WATCH_LOST)
        what |= WATCH_CHANGED;
    // Reports lost in a full queue may have been the directory's own.
    if ((what & WATCH_CHANGED) && !same_directory())
        what |= WATCH_GONE;
    watch.seen |= what;
}

bool watch_changed()
{
    return (watch.seen & WATCH_CHANGED) != 0;
}

bool watch_gone()
{
    return (watch.seen & WATCH_GONE) != 0;
}

void watch_unread()
{
    if (watching())
        watch.seen |= WATCH_CHANGED;
}

void watch_stop()
{
    watch.plain = false;
    unwatch();
}

long long refresh_wait(const RefreshPace &pace, long long now)
{
    if (!pace.any)
        return 0;
    long long rest = pace.took * (1 + REFRESH_REST_FACTOR);
    long long due = pace.start + (rest > REFRESH_GAP_MS ? rest : REFRESH_GAP_MS);
    return due > now ? due - now : 0;
}

void refresh_note(RefreshPace &pace, long long start, long long end)
{
    pace.any = true;
    pace.start = start;
    pace.took = end > start ? end - start : 0;
    pace.count++;
}
