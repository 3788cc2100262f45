// Live refresh in the key loop: waiting on the keys and on the watch of the
// work path together.
#include "zellive.h"

#include "console.h"
#include "dkstring.h"
#include "dkuti.h"
#include "zelcolors.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zelhook.h"
#include "zelstate.h"
#include "zelview.h"
#include "zelwatch.h"

RefreshPace live_pace;

namespace {

// A re-read gives way to a key: the list stays as it was and is read again
// after the key, so that keys are answered however long a read takes.
class GiveWayToKeys : public OpHook {
public:
    bool cancel() override
    {
        // A look at the terminal costs a call; entries cost far less.
        return ++calls_ % KEY_LOOK_EVERY == 0 && con_key_waiting();
    }

private:
    static constexpr int KEY_LOOK_EVERY = 256;
    int calls_ = 0;
};

void reread()
{
    long long start = refresh_clock();
    GiveWayToKeys hook;
    if (!rescan_live(hook))
        watch_unread();
    refresh_note(live_pace, start, refresh_clock());
    redraw_pending();
}

// The nearest directory at or above path that is there ("/" always is).
String existing_parent(const char *path)
{
    String dir;
    dir.assign(path);
    while (dir.length() > 1 && !is_dir(dir.c_text())) {
        dir.drop_right(1);
        while (dir.length() > 1 && dir.char_at(-1) != '/')
            dir.drop_right(1);
    }
    return dir;
}

void leave_removed_dir()
{
    String gone;
    gone.assign(work_path);
    if (change_dir(existing_parent(work_path.c_text()).c_text()) != 0) {
        // Its message stands; the list stays as it is, unwatched.
        watch_stop();
        return;
    }
    String text;
    text.assign("Directory removed: ");
    text.append(gone.c_text());
    status_line1(text.c_text(), STATUS_ATTR);
    redraw_pending();
}

} // namespace

int live_read_key()
{
    for (;;) {
        int fd = watch_descriptor();
        if (fd < 0)
            return con_read_key();
        if (watch_gone()) {
            leave_removed_dir();
            continue;
        }
        if (!watch_changed()) {
            if (con_wait(fd, -1) == ConWait::key)
                return con_read_key();
            watch_collect();
            continue;
        }
        // A change is waiting: the keys alone until the re-read is due, so
        // that a directory that never rests does not wake the loop for
        // every report.
        long long wait = refresh_wait(live_pace, refresh_clock());
        if (wait > 0) {
            if (con_wait(-1, int(wait)) == ConWait::key)
                return con_read_key();
            continue;
        }
        watch_collect();
        if (!watch_gone())
            reread();
    }
}
