/*
 * Checks how a cursor and its visible window move over a range of entries, in smooth and paged
 * mode, with and without wrapping. Each test builds a range and replays a list of moves on it,
 * comparing cursor and window start after every move. State carries over from one move to the
 * next, so the order within a list matters. Resizing the window is checked separately, by calling
 * fit directly.
 */
#include <gtest/gtest.h>

#include "scroll.h"

#include <string>
#include <vector>

namespace {

enum Move { GO, HOME, END, UP, DOWN, PGUP, PGDN };

struct Step {
    Move move;
    int pos, page; // expected after the move
    // Comes last so that other moves can omit it: {GO, 2, 0, 2} calls go(2) and expects cursor 2,
    // window 0.
    int arg = 0;   // for GO
};

// The lower bound is fixed at 0, and the start position comes last here, unlike in ScrollRange
// itself.
ScrollRange make(int smooth, int wrap, int max, int page_size, int pos = 0, int page = 0)
{
    return ScrollRange{smooth, wrap, 0, max, pos, page, page_size};
}

void apply(ScrollRange &r, const Step &s)
{
    switch (s.move) {
    case GO: r.go(s.arg); break;
    case HOME: r.home(); break;
    case END: r.end(); break;
    case UP: r.up(); break;
    case DOWN: r.down(); break;
    case PGUP: r.page_up(); break;
    case PGDN: r.page_down(); break;
    }
}

// Takes the range by value, so each call starts afresh, while its steps build on one another.
void run(ScrollRange r, const std::vector<Step> &steps)
{
    for (size_t i = 0; i < steps.size(); i++) {
        apply(r, steps[i]);
        EXPECT_EQ(r.pos, steps[i].pos) << "pos after step " << i;
        EXPECT_EQ(r.page, steps[i].page) << "page after step " << i;
    }
}

} // namespace

TEST(ScrollRange, SmoothPagingMovesCursorFirstThenWindow)
{
    run(make(1, 0, 99, 20), {
        {PGDN, 19, 0}, {PGDN, 39, 20}, {PGDN, 59, 40}, {PGUP, 40, 40},
        {PGUP, 20, 20}, {END, 99, 80}, {PGDN, 99, 80}, {PGUP, 80, 80},
        {PGUP, 60, 60}, {HOME, 0, 0},
    });
    // Near the end the window stays once another page would start past max.
    run(make(1, 0, 99, 20, 79, 60), {{PGDN, 99, 80}, {PGDN, 99, 80}});
    // The next window start, 80, is still within max, so the window moves; the cursor would reach
    // 99 and is clamped to 90.
    run(make(1, 0, 90, 20, 79, 60), {{PGDN, 90, 80}});
    run(make(1, 0, 25, 20, 19, 0), {{PGDN, 25, 20}});
}

TEST(ScrollRange, SmoothPageUpClampsToMin)
{
    // From window 5 the first page up only takes the cursor to the window's top; the second would
    // go to -15 and stops at 0.
    run(make(1, 0, 99, 20, 7, 5), {{PGUP, 5, 5}, {PGUP, 0, 0}, {PGUP, 0, 0}});
}

TEST(ScrollRange, SmoothLineMovesScrollByOne)
{
    // Window 0 shows 0 to 19, so stepping down to 20 shifts it by one. Going back up leaves it at
    // 2 while the cursor is still inside, and GO then realigns it to a page start, 0.
    run(make(1, 0, 99, 20, 18, 0), {
        {DOWN, 19, 0}, {DOWN, 20, 1}, {DOWN, 21, 2}, {UP, 20, 2},
        {UP, 19, 2}, {GO, 2, 0, 2}, {UP, 1, 0},
    });
    run(make(1, 0, 99, 20, 21, 21), {{UP, 20, 20}});
}

TEST(ScrollRange, PagedWindowStartsAtMultiplesOfPageSize)
{
    // The window start is the cursor rounded down to a multiple of 20: 19 gives 0, 20 gives 20, 99
    // gives 80.
    run(make(0, 0, 99, 20, 19, 0), {
        {DOWN, 20, 20}, {UP, 19, 0}, {PGDN, 39, 20}, {PGDN, 59, 40}, {PGUP, 40, 40}, {PGUP, 20, 20}, {PGUP, 0, 0},
        {END, 99, 80}, {PGUP, 80, 80}, {HOME, 0, 0},
    });
    // The second page down from a short last page clamps to max.
    run(make(0, 0, 49, 20, 39, 20), {{PGDN, 49, 40}, {PGDN, 49, 40}});
}

TEST(ScrollRange, SmallRangeKeepsWindowAtStart)
{
    run(make(1, 0, 5, 20), {{PGDN, 5, 0}, {PGDN, 5, 0}, {END, 5, 0}, {PGUP, 0, 0}});
    run(make(0, 0, 5, 20), {{PGDN, 5, 0}, {END, 5, 0}});
}

TEST(ScrollRange, StopsAtEndsWithoutWrap)
{
    run(make(1, 0, 29, 10), {{UP, 0, 0}});
    run(make(1, 0, 29, 10, 29, 20), {{DOWN, 29, 20}});
    run(make(0, 0, 29, 10, 29, 20), {{DOWN, 29, 20}});
}

TEST(ScrollRange, WrapGoesThroughGoWithPagedWindow)
{
    // Even in smooth mode the wrap lands on the paged window.
    run(make(1, 1, 29, 10), {{UP, 29, 20}, {DOWN, 0, 0}});
    // The last page starts at 20, not at 16, so after the wrap it shows only 20 to 25.
    run(make(1, 1, 25, 10), {{UP, 25, 20}});
    run(make(0, 1, 29, 10), {{UP, 29, 20}, {DOWN, 0, 0}});
    run(make(1, 1, 29, 10, 29, 21), {{DOWN, 0, 0}});
}

TEST(ScrollRange, GoIsNotClamped)
{
    // 45 lies past max 29 and is kept, with window 40; 9 and 10 sit on either side of a page edge.
    run(make(1, 0, 29, 10), {{GO, 45, 40, 45}, {GO, 9, 0, 9}, {GO, 10, 10, 10}});
}

TEST(ScrollRange, OneElementRange)
{
    for (int smooth = 0; smooth <= 1; smooth++) {
        run(make(smooth, 0, 0, 10), {
            {DOWN, 0, 0}, {UP, 0, 0}, {PGDN, 0, 0}, {PGUP, 0, 0}, {END, 0, 0}, {HOME, 0, 0},
        });
        run(make(smooth, 1, 0, 10), {{DOWN, 0, 0}, {UP, 0, 0}});
    }
}

TEST(ScrollRange, EmptyRangeLeavesWindowAtZero)
{
    // max is -1: the cursor may rest on -1 ("no entry"), the window never
    // moves off 0.
    for (int smooth = 0; smooth <= 1; smooth++) {
        // HOME and UP still put the cursor on 0, although max is below it; DOWN and PGDN bring it
        // back to -1.
        run(make(smooth, 0, -1, 10), {
            {END, -1, 0}, {HOME, 0, 0}, {DOWN, -1, 0}, {UP, 0, 0}, {PGDN, -1, 0},
        });
        run(make(smooth, 1, -1, 10), {{UP, -1, 0}, {DOWN, 0, 0}});
    }
}

TEST(ScrollRange, FitToANewPageSize)
{
    struct Case {
        int smooth, max, pos, page, new_size;
        int expect_page;
    } cases[] = {
        {1, 29, 29, 12, 40, 0},  // the whole range fits: from its start
        {0, 29, 29, 29, 30, 0},
        {1, 39, 39, 22, 23, 22}, // the window still holds the cursor: it stays
        {1, 39, 39, 22, 3, 39},  // it does not: the cursor's page
        {0, 39, 39, 36, 3, 39},
        {1, 39, 5, 22, 10, 0},
        {1, -1, 0, 0, 5, 0},     // empty
    };
    for (const Case &c : cases) {
        ScrollRange r = make(c.smooth, 0, c.max, 18, c.pos, c.page);
        // With size 23 a window at 22 reaches 44 and holds cursor 39, so it stays; with size 3 it
        // ends at 24, so it moves to 39 / 3 * 3 = 39.
        r.fit(c.new_size);
        EXPECT_EQ(r.page_size, c.new_size);
        EXPECT_EQ(r.page, c.expect_page) << c.smooth << " " << c.max << " " << c.pos << " " << c.new_size;
        EXPECT_EQ(r.pos, c.pos);
    }
    ScrollRange r = make(1, 9, 18, 3, 2, 0);
    // A requested size of 0 is stored as 1, so the window keeps at least one line.
    r.fit(0);
    EXPECT_EQ(r.page_size, 1);
}
