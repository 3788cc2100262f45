// The file list screen: redraw state, status lines and the menu wrappers.
#include "zelview.h"

#include "zel.h"
#include "zelopt.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "menus.h"
#include "scroll.h"

#include <cerrno>
#include <cstring>

int redraw_request = 0;
int info_redraw = 0;

// ---------------------------------------------------------------- later units

static void call_draw_screen() {}

// ---------------------------------------------------------------- status lines

static void status_line(int row, const char *text, int attr)
{
    // The text is copied because it may be shortened to fit the row; clearing to the end of line
    // then removes what a longer earlier message left.
    String line;
    line.assign(text);
    int w = con_max_x();
    if ((int)line.length() > w - 1)
        line.ellipsize(w - 1);
    con_put_at(1, row, line.c_text(), attr);
    con_clear_eol(attr);
}

static void status_line_centered(int row, const char *text, int attr)
{
    String line;
    int w = con_max_x();
    int n = (int)std::strlen(text);
    // With 80 columns and 20 characters the padding is 30. Text as wide as the screen gets none
    // and is shortened by status_line.
    if (n < w) {
        line.assign(" ");
        line.repeat((w - n) / 2);
    }
    line.append(text);
    status_line(row, line.c_text(), attr);
}

void status_line1(const char *text, int attr)
{
    status_line(con_max_y() - 1, text, attr);
}

void status_line2(const char *text, int attr)
{
    status_line(con_max_y(), text, attr);
}

void status_line1_centered(const char *text, int attr)
{
    status_line_centered(con_max_y() - 1, text, attr);
}

void status_line2_centered(const char *text, int attr)
{
    status_line_centered(con_max_y(), text, attr);
}

// Call this straight after the failing operation, since any later library call may change errno.
void status_error()
{
    String msg;
    msg.assign("error: ");
    msg.append(std::strerror(errno));
    status_line2(msg.c_text(), 15);
}

// ---------------------------------------------------------------- list state

void invalidate_views()
{
    for (int i = 0; i < files_count; i++)
        files_list[i]->drop_view();
    // Counting up instead of assigning 1 keeps a stronger request that is already pending.
    redraw_request++;
}

void clamp_cursor()
{
    // An empty list also gives position 0, so callers must still check files_count before using
    // the entry there.
    if (file_list_index.pos < 0 || files_count < 1)
        file_list_index.pos = 0;
    else if (file_list_index.pos > files_count - 1)
        file_list_index.pos = files_count - 1;
}

// ---------------------------------------------------------------- menus

static StringArray menu_scratch(16, 16);

int app_pick(int x, int y, const char *title, StringArray &items)
{
    // Copied before every menu, so a changed border option shows from the next one on.
    menu_look.borders = opt.menu_borders;
    int r = pick_box(x, y, title, items, 0, menu_look);
    call_draw_screen();
    return r;
}

int app_options(int x, int y, const char *title, OptionItem *items)
{
    menu_look.borders = opt.menu_borders;
    int r = option_box(x, y, title, items, menu_look);
    call_draw_screen();
    return r;
}

void free_menu_scratch()
{
    menu_scratch.destroy_all();
}

int app_pick_text(const char *title, const char *text, int y)
{
    // Rows of the previous call must go first, or they would be offered again and shift the picked
    // index.
    menu_scratch.destroy_all();
    const char *p = text;
    for (;;) {
        const char *comma = std::strchr(p, ',');
        String item;
        // Empty pieces become rows too: "a,,b" makes three and an empty text makes one.
        item.assign_n(p, comma ? comma - p : std::strlen(p));
        menu_scratch.append(item.c_text());
        if (!comma)
            break;
        p = comma + 1;
    }
    // -1 places the box near the bottom: 3 rows with a last line of 25 give y = 17.
    if (y == -1)
        y = con_max_y() - (menu_scratch.count() + 5);
    return app_pick(50, y, title, menu_scratch);
}
