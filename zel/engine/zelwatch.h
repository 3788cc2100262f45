// Live refresh: the work path watched for changes others make to it while
// the key loop waits, and the pace of the re-reads they cause. The loop
// waits on the descriptor and re-reads; this unit knows what was seen.
#pragma once

// Every read of the list says what it reads, before it reads: with plain set
// (the work path one level deep, not an archive) that directory is watched
// from then on and what it reported before is dropped, since the read shows
// it; any other list stays as read and nothing is watched.
void watch_list_read(bool plain);
// The descriptor that is ready to read when the watched directory reports;
// -1 when nothing is watched (AutoRefresh off, or a list that stays as read).
int watch_descriptor();
// Takes the reports waiting on the descriptor; never blocks.
void watch_collect();
// What was seen since the list was read: its entries changed; the directory
// itself is gone (removed, moved away, or another one in its place).
bool watch_changed();
bool watch_gone();
// A re-read gave up before its end: what was seen is still to be read.
void watch_unread();
// Nothing is watched until the next plain read.
void watch_stop();

// ---------------------------------------------------------------- the pace

// At most four re-reads a second, and after a re-read that took T at least
// 4 T before the next one starts: a directory that never rests costs at most
// a fifth of the time, whatever its size.
constexpr long long REFRESH_GAP_MS = 250;
constexpr long long REFRESH_REST_FACTOR = 4;

struct RefreshPace {
    bool any = false;     // a re-read has been done
    long long start = 0;  // when the last one started (ms of refresh_clock)
    long long took = 0;   // and how long it took
    int count = 0;        // re-reads done
};
// Milliseconds until the next re-read may start; 0 when it may start now.
long long refresh_wait(const RefreshPace &pace, long long now);
// A re-read ran from start to end.
void refresh_note(RefreshPace &pace, long long start, long long end);
// Milliseconds of a steady clock; tests set a clock of their own.
extern long long (*refresh_clock)();
