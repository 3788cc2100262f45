#include "zelsizes.h"

#include "dkstring.h"
#include "dkuti.h"
#include "platform.h"
#include "zelhook.h"
#include "zelopt.h"
#include "zeltree.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// The directory tree's size store. Declared weak so that sizes can be
// computed where the tree unit is absent (tools, early builds).
void tree_set_size(const char *path, double size) __attribute__((weak));

namespace {

void record_size(const char *path, double size)
{
    if (opt.auto_tree && tree_set_size)
        tree_set_size(path, size);
}

} // namespace

double dir_size(const char *path)
{
    return dir_size(path, *op_hook);
}

// Entries are taken as lstat sees them: a link counts as itself and is
// never followed into a directory. The walk gives every directory twice,
// before and after its entries, so the sums of the levels being walked
// stand on a stack; a directory that cannot be read counts as empty.
double dir_size(const char *path, OpHook &hook)
{
    std::string canonical;
    String root = path;
    if (plat_canonical_path(path, canonical) == 0)
        root = canonical.c_str();
    root.ensure_end('/');
    if (hook.cancel()) {
        record_size(root.c_text(), -1);
        return -1;
    }
    std::vector<double> sums{0};
    int r = walk_dir(root.c_text(), [&](const WalkEntry &e) {
        switch (e.kind) {
        case WalkEvent::dir:
            if (hook.cancel())
                return WalkAnswer::stop;
            sums.push_back(0);
            return WalkAnswer::go_on;
        case WalkEvent::dir_done: {
            double size = sums.back();
            sums.pop_back();
            sums.back() += size;
            std::string dir = std::string(e.path) + "/";
            record_size(dir.c_str(), size);
            hook.step(Step::sized_dir, dir.c_str(), nullptr, size);
            return WalkAnswer::go_on;
        }
        case WalkEvent::file:
            sums.back() += double(e.st.size);
            return WalkAnswer::go_on;
        default:
            return WalkAnswer::go_on;
        }
    }, -1, WALK_READ_AHEAD);
    // A stopped walk leaves its mark in the tree, so the figure there is
    // never a partial sum. A path that is no directory (or is gone) holds
    // nothing.
    if (r == WALK_STOPPED) {
        record_size(root.c_text(), -1);
        return -1;
    }
    hook.step(Step::sized_dir, root.c_text(), nullptr, sums.front());
    record_size(root.c_text(), sums.front());
    return sums.front();
}

// ---------------------------------------------------------------- size and time texts

namespace {

const char *const week_days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const time_t OLD_AGE = 15552000;  // 180 days back
const time_t FUTURE_AGE = 3600;   // one hour ahead

// "Www Mmm dd hh:mm:ss yyyy" with English names whatever the locale.
void full_time_text(time_t t, char *buffer)
{
    struct tm tm_v;
    if (!localtime_r(&t, &tm_v)) {
        std::strcpy(buffer, "??? ??? ?? ??:??:?? ????");
        return;
    }
    std::snprintf(buffer, 26, "%.3s %.3s %2d %02d:%02d:%02d %4d",
                  week_days[tm_v.tm_wday % 7], month_names[tm_v.tm_mon % 12],
                  tm_v.tm_mday, tm_v.tm_hour, tm_v.tm_min, tm_v.tm_sec,
                  (tm_v.tm_year + 1900) % 10000);
}

} // namespace

char *short_time_text(time_t time, char *buffer, time_t now)
{
    full_time_text(time, buffer);
    if (now - time > OLD_AGE || time - now > FUTURE_AGE)
        std::memmove(buffer + 11, buffer + 19, std::strlen(buffer + 19) + 1);
    buffer[16] = 0;
    std::memmove(buffer, buffer + 4, 13);
    if (buffer[4] == ' ')
        buffer[4] = '0';
    return buffer;
}

char *short_time_text(time_t time, char *buffer)
{
    return short_time_text(time, buffer, std::time(nullptr));
}

char *size_text(double bytes, char *buffer)
{
    if (bytes < 1024)
        std::snprintf(buffer, 32, "%.0fb", bytes);
    else if (bytes < 1048576)
        std::snprintf(buffer, 32, "%.0fk", bytes / 1024);
    else
        std::snprintf(buffer, 32, "%.0fm", bytes / 1048576);
    return buffer;
}
