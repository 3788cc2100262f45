/*
 * Moves a cursor and its window together, holding single steps and page steps inside the range;
 * only single steps wrap, through go(). In smooth mode a single step shifts the window by at most
 * one line, which is enough only while the cursor starts inside it.
 */
#include "scroll.h"

void ScrollRange::go(int n)
{
    pos = n;
    page = page_of(n);
}

void ScrollRange::home()
{
    pos = min;
    page = min;
}

void ScrollRange::end()
{
    pos = max;
    if (!smooth) {
        page = page_of(max);
        return;
    }
    // Scrolls only as far as the last index needs: with max 9 and page_size 4, page 0 becomes 6.
    if (max > page + page_size - 1)
        page = max - page_size + 1;
    if (page < min)
        page = min;
}

void ScrollRange::up()
{
    pos--;
    if (pos < min) {
        if (wrap) {
            // The wrap lands with the paged window even in smooth mode.
            go(max);
            return;
        }
        pos = min;
    }
    if (!smooth)
        page = page_of(pos);
    else if (pos < page)
        page--;
}

void ScrollRange::down()
{
    pos++;
    if (pos > max) {
        if (wrap) {
            go(min);
            return;
        }
        pos = max;
    }
    if (!smooth)
        page = page_of(pos);
    else if (pos > page + page_size - 1)
        page++;
}

void ScrollRange::page_up()
{
    if (pos != page) {
        pos = page;
        return;
    }
    pos -= page_size;
    if (pos < min)
        pos = min;
    page = smooth ? pos : page_of(pos);
}

void ScrollRange::page_down()
{
    int bottom = page + page_size - 1;
    if (pos != bottom) {
        pos = bottom > max ? max : bottom;
        return;
    }
    pos += page_size;
    if (pos > max)
        pos = max;
    // With page_size 10 and max 24, a cursor on 9 goes to 19 with page 10, then to 24 with page
    // 20.
    if (!smooth)
        page = page_of(pos);
    else if (page + page_size <= max)
        page += page_size;
}

void ScrollRange::fit(int new_page_size)
{
    page_size = new_page_size > 0 ? new_page_size : 1;
    if (max - min + 1 <= page_size)
        page = min;
    else if (pos < page || pos >= page + page_size)
        go(pos);
}
