// A cursor inside a range of indices together with the first index of the
// visible window onto it. Every list that shows a window onto a longer
// sequence moves through one of these, so its arithmetic decides what the
// screen shows after each navigation key.
#pragma once

struct ScrollRange {
    int smooth;    // 1: the window follows the cursor line by line;
                   // 0: the window starts at a multiple of page_size
    int wrap;      // 1: moving past one end lands on the other
    int min;       // lowest cursor index (0 in every use)
    int max;       // highest cursor index; below min for an empty range
    int pos;       // cursor index
    int page;      // first visible index
    int page_size; // visible lines, always positive

    // Cursor to n (not clamped); the window to the page holding n, whatever
    // the policy.
    void go(int n);
    void home();
    void end();
    void up();
    void down();
    // Page keys move in two steps: the first press only takes the cursor to
    // the edge line of the window, the second moves the window.
    void page_up();
    void page_down();
    // A new page size (at least 1): a range that fits shows from its first
    // index; otherwise the window stays where it is while it still holds
    // the cursor, else it goes to the cursor's page.
    void fit(int new_page_size);

private:
    int page_of(int n) const { return (n / page_size) * page_size; }
};
