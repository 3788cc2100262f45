/*
 * Turns times and byte counts into short text for display. The caller supplies the buffer and gets
 * the same pointer back. A short time is cut in place from the fixed columns of the full one, so
 * both depend on that layout.
 */
#include "zeluti.h"

#include <cstdio>
#include <cstring>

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
    // Old or future times show the year: " 2019" from column 19 replaces "hh:mm" at column 11,
    // both five characters wide.
    if (now - time > OLD_AGE || time - now > FUTURE_AGE)
        std::memmove(buffer + 11, buffer + 19, std::strlen(buffer + 19) + 1);
    buffer[16] = 0;
    // Drops the weekday; 13 bytes are the 12 characters left and the terminator.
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
    // Rounding comes after the unit is chosen, so 1048575 gives "1024k".
    if (bytes < 1024)
        std::snprintf(buffer, 32, "%.0fb", bytes);
    else if (bytes < 1048576)
        std::snprintf(buffer, 32, "%.0fk", bytes / 1024);
    else
        std::snprintf(buffer, 32, "%.0fm", bytes / 1048576);
    return buffer;
}
