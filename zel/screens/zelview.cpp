// The file list screen: redraw state, status lines and the menu wrappers,
// the columns shown and the order of the list.
#include "zelview.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "fatal.h"
#include "menus.h"
#include "modal.h"
#include "platform.h"
#include "scroll.h"
#include "textcells.h"
#include "zelcolors.h"
#include "zelfiles.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelsizes.h"
#include "zelstate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

int redraw_request = 0;

void request_redraw(int level)
{
    if (redraw_request < level)
        redraw_request = level;
}
int info_redraw = 0;

// ---------------------------------------------------------------- status lines

// Names may hold any byte but "/" and NUL. The console turns CR and LF into
// cursor movement, so those two are written as their glyphs, one cell each,
// and a name stays on its row. The text goes out in one piece, so that a
// mark after them joins their glyph as it does every other character.
static void put_row_text(int x, int y, const char *text, int attr)
{
    con_put_at(x, y, text_one_row(text).c_text(), attr);
}

static void status_line(int row, const char *text, int attr)
{
    String line;
    line.assign(text);
    text_ellipsize(line, con_max_x() - 1);
    // Status texts often carry names, which must not move the cursor either.
    con_goto(1, row);
    put_row_text(1, row, line.c_text(), attr);
    con_clear_eol(attr);
}

static void status_line_centered(int row, const char *text, int attr)
{
    String line;
    int w = con_max_x();
    int n = text_cells(text);
    if (n < w) {
        line.assign(" ");
        line.repeat((w - n) / 2);
    }
    line.append(text);
    status_line(row, line.c_text(), attr);
}

// What each status line shows, so that a new screen size can show it
// again on the rows it moved to.
struct StatusText {
    String text;
    int attr = STATUS_ATTR;
    bool centered = false;
};
static StatusText status_shown[2];

static void show_status(int line, const char *text, int attr, bool centered)
{
    StatusText &st = status_shown[line];
    if (text != st.text.c_text())
        st.text.assign(text);
    st.attr = attr;
    st.centered = centered;
    int row = con_max_y() - 1 + line;
    if (centered)
        status_line_centered(row, text, attr);
    else
        status_line(row, text, attr);
}

void status_line1(const char *text, int attr)
{
    show_status(0, text, attr, false);
}

void status_line2(const char *text, int attr)
{
    show_status(1, text, attr, false);
}

void status_line1_centered(const char *text, int attr)
{
    show_status(0, text, attr, true);
}

void status_line2_centered(const char *text, int attr)
{
    show_status(1, text, attr, true);
}

static void redraw_status_lines()
{
    for (int line = 0; line < 2; line++) {
        const StatusText &st = status_shown[line];
        show_status(line, st.text.c_text(), st.attr, st.centered);
    }
}

void status_error(int err)
{
    String msg;
    msg.assign("error: ");
    msg.append(plat_error_text(err));
    status_line2(msg.c_text(), STATUS_ATTR);
}

// ---------------------------------------------------------------- list state

// The display rows formatted lately, by the stamp of their entry: only the
// rows drawn are ever formatted, and a redraw finds them here. An entry that
// changes takes a new stamp, so its old row is never found again; the cache
// is emptied when it outgrows a few screens, and when the width changes.
namespace {
std::unordered_map<uint32_t, std::string> view_rows;
int view_width = -1;
} // namespace

void fit_text_area(int &x1, int &y1, int &x2, int &y2, bool auto_size)
{
    bool fits = x1 >= 1 && y1 >= 1 && x1 <= x2 && y1 <= y2 && x2 <= con_max_x() && y2 <= con_max_y();
    if (auto_size || !fits) {
        x1 = 1;
        y1 = 1;
        x2 = con_max_x();
        y2 = con_max_y();
    }
}

void invalidate_views()
{
    view_rows.clear();
    redraw_request++;
}

int list_page_size()
{
    int n = con_max_y() - 7;
    return n > 0 ? n : 1;
}

// The list tells what changed; what that costs on screen is decided here.
static void list_listener(int what)
{
    int level = what == LIST_ROWS ? 2 : 1;
    if (what == LIST_TOTALS)
        info_redraw = 1;
    else
        request_redraw(level);
}

void list_screen_attach()
{
    list_changed = list_listener;
    list_rows = list_page_size;
}

// ---------------------------------------------------------------- entry rows

// The columns a row shows. At least one besides the name: with every other
// column off, the type column stands in. A narrow screen leaves columns out
// (group, owner, mode, time, type, size, in that order) until the name gets
// 16 cells; the options themselves do not change.
struct Columns {
    bool mode, owner, group, time, size, type;
};

static Columns shown_columns()
{
    if (opt.long_name_view)
        return {false, false, false, false, false, true};
    bool none = !opt.show_mode && !opt.show_owner && !opt.show_group && !opt.show_time &&
                !opt.show_size && !opt.show_type;
    Columns c{opt.show_mode != 0, opt.show_owner != 0, opt.show_group != 0,
              opt.show_time != 0, opt.show_size != 0, opt.show_type != 0 || none};
    auto name_start = [&c] {
        return (c.mode ? 11 : 0) + (c.owner ? 9 : 0) + (c.group ? 9 : 0) + (c.time ? 13 : 0) +
               (c.size ? 15 : 0) + (c.type ? 2 : 0) + 3;
    };
    bool *order[] = {&c.group, &c.owner, &c.mode, &c.time, &c.type, &c.size};
    for (bool *col : order) {
        if (con_max_x() - name_start() >= 16)
            break;
        *col = false;
    }
    return c;
}

// Owner and group names are asked of the system once per id.
struct IdName {
    uint32_t id;
    char text[40]; // 8 cells, of up to four bytes each
};

static const char *cached_id_text(IdName *cache, int &used, uint32_t id, bool group)
{
    for (int i = 0; i < used; i++)
        if (cache[i].id == id)
            return cache[i].text;
    static IdName scratch;
    IdName &slot = used < 64 ? cache[used++] : scratch;
    slot.id = id;
    // The platform answers the id as text when it has no name, which is
    // the "%8d" form once right-aligned.
    std::string name = group ? plat_group_name(id) : plat_user_name(id);
    int keep = text_fit(name.c_str(), 8, (int)name.size());
    int pad = 8 - text_cells(name.c_str(), keep);
    std::snprintf(slot.text, sizeof slot.text, "%*s%.*s", pad, "", keep, name.c_str());
    return slot.text;
}

static const char *owner_text(uint32_t uid)
{
    static IdName cache[64];
    static int used = 0;
    return cached_id_text(cache, used, uid, false);
}

static const char *group_text(uint32_t gid)
{
    static IdName cache[64];
    static int used = 0;
    return cached_id_text(cache, used, gid, true);
}

// The ten cells of the mode column: the attributes, or the mode bits.
static const char *mode_cells(FileEntry *fi)
{
    if (mode_column != MODE_COLUMN_UNIX)
        return fi->mode_str();
    static char text[11];
    unix_mode_text(fi->_st.mode, fi->_is_link, text);
    return text;
}

const char *entry_view(FileEntry *fi)
{
    if (view_width != con_max_x()) {
        view_rows.clear();
        view_width = con_max_x();
    }
    auto cached = view_rows.find(fi->_view_stamp);
    if (cached != view_rows.end())
        return cached->second.c_str();
    if (view_rows.size() > 4 * size_t(con_max_y()) + 64)
        view_rows.clear();
    String line;
    Columns c = shown_columns();
    if (c.mode) {
        line.append(mode_cells(fi));
        line.append(" ");
    }
    if (c.owner) {
        line.append(owner_text(fi->_st.uid));
        line.append(" ");
    }
    if (c.group) {
        line.append(group_text(fi->_st.gid));
        line.append(" ");
    }
    if (c.time) {
        char buf[32];
        line.append(short_time_text((time_t)entry_time(fi, opt.time_type), buf));
        line.append(" ");
    }
    if (c.size) {
        String size;
        if (fi->_is_dir && fi->_size < 0) {
            size.assign("[DIR]");
        } else {
            size.assign_whole(fi->_size);
            size.group_digits(',');
        }
        size.pad(14, ' ');
        line.append(size.c_text());
        line.append(" ");
    }
    if (c.type)
        line.append(fi->_type_str);
    line.append("   ");
    // A name that is a path (a panelized or found entry) and too long for
    // its room is shown by its last components: its start is the part that
    // the entries of a deep tree share.
    String name = fi->name();
    if (std::strchr(name.c_text(), '/'))
        text_path_tail(name, con_max_x() - text_cells(line.c_text()));
    line.append(name.c_text());

    // Cut and padded by cells: a row is as wide as the screen whatever
    // bytes its name takes, and never ends inside a character.
    text_fit_cells(line, con_max_x());
    DK_ASSERT_TEXT(text_cells(line.c_text()) == con_max_x(), "strlen( _view ) == (size_t)con_max_x()");
    return view_rows.insert_or_assign(fi->_view_stamp, std::string(line.c_text())).first->second.c_str();
}

// ---------------------------------------------------------------- menus

static StringArray menu_scratch(16, 16);

int app_pick(int x, int y, const char *title, StringArray &items)
{
    menu_look.borders = opt.menu_borders;
    int r = pick_box(x, y, title, items, 0, menu_look);
    draw_screen();
    return r;
}

int app_options(int x, int y, const char *title, OptionItem *items)
{
    menu_look.borders = opt.menu_borders;
    int r = option_box(x, y, title, items, menu_look);
    draw_screen();
    return r;
}

void free_menu_scratch()
{
    menu_scratch.destroy_all();
}

int app_pick_text(const char *title, const char *text, int y)
{
    menu_scratch.destroy_all();
    const char *p = text;
    for (;;) {
        const char *comma = std::strchr(p, ',');
        String item;
        item.assign_n(p, int(comma ? comma - p : std::strlen(p)));
        menu_scratch.append(item.c_text());
        if (!comma)
            break;
        p = comma + 1;
    }
    if (y == -1)
        y = con_max_y() - (menu_scratch.count() + 5);
    return app_pick(50, y, title, menu_scratch);
}

// ---------------------------------------------------------------- the list screen

int tag_col = 0;
int sel_col = 0;

// Spaces on the right up to exactly w cells.
static void fit_width(String &s, int w)
{
    text_fit_cells(s, w);
}

const char *time_type_names[] = {"CHANGE", "MODIFY", "ACCESS", nullptr};
const char *tag_mark_names[] = {">>",         "=>",         "->",       "\xCD\x10",
                                        "\xC4\x10",   " \xAF",      "\xAF\xAF", nullptr};

static char sort_mark(int key)
{
    // 'D' sorts by time as 'T' does, and is marked on the time column.
    int order = opt.sort_order == 'D' ? 'T' : opt.sort_order;
    if (order != key)
        return ' ';
    return opt.sort_direction == 'A' ? '+' : '-';
}

static void draw_header()
{
    int w = con_max_x();
    String line;
    line.assign("Mask: ");
    line.append(files_mask);
    line.truncate(text_fit(line.c_text(), w));
    put_row_text(1, 1, line.c_text(), HEADER_ATTR);
    con_clear_eol(HEADER_ATTR);
    if (work_mode == WM_ARCHIVE)
        con_put_at(w - 34, 1, " [-ARCHIVE-] ", ALERT_ATTR);
    con_put_at(w - 20, 1, "ZEL " ZEL_VERSION " <H> for help", HEADER_ATTR);

    line.assign("Path: ");
    line.append(work_path);
    if (work_mode == WM_ARCHIVE) {
        line.append("[");
        line.append(archive_name);
        line.append("]/");
        line.append(archive_path);
    }
    text_ellipsize(line, w - 1);
    put_row_text(1, 2, line.c_text(), HEADER_ATTR);
    con_clear_eol(HEADER_ATTR);
}

// One head of the column header and the order a click on it sorts by (0:
// none); the name's head is the last.
struct ColumnHead {
    String text;
    char order;
};

static std::vector<ColumnHead> column_heads()
{
    std::vector<ColumnHead> heads;
    String part;
    Columns c = shown_columns();
    if (c.mode) {
        const char *head_text = mode_column == MODE_COLUMN_UNIX ? "PERMISSION" : "DV----RHSA";
        part.format("%10s%c", head_text, sort_mark('A'));
        heads.push_back({part, 'A'});
    }
    if (c.owner) {
        part.format("  %cOWNER ", sort_mark('O'));
        heads.push_back({part, 'O'});
    }
    if (c.group) {
        part.format("  %cGROUP ", sort_mark('G'));
        heads.push_back({part, 'G'});
    }
    if (c.time) {
        part.format("%s %cTiME ", time_type_names[opt.time_type], sort_mark('T'));
        heads.push_back({part, 'T'});
    }
    if (c.size) {
        part.format("         %cSiZE ", sort_mark('S'));
        heads.push_back({part, 'S'});
    }
    if (c.type)
        heads.push_back({String("TP "), 0});
    char name_mark = ' ';
    if (opt.sort_order == 'M' || opt.sort_order == 'N')
        name_mark = sort_mark(opt.sort_order);
    part.format(" #NAME%c   %s", name_mark, opt.long_name_view ? "( long name view )" : "");
    heads.push_back({part, opt.sort_order == 'M' ? 'M' : 'N'});
    return heads;
}

static void draw_column_header()
{
    String head;
    std::vector<ColumnHead> heads = column_heads();
    for (size_t i = 0; i + 1 < heads.size(); i++)
        head.append(heads[i].text);
    tag_col = head.length() - 1;
    sel_col = head.length() + 1;
    head.append(heads.back().text);
    int w = con_max_x();
    fit_width(head, w);
    con_put_at(1, COLUMN_HEAD_ROW, head.c_text(), COLUMN_HEAD_ATTR);
    draw_counter();
}

static String counter_text()
{
    String counter;
    counter.format("%5d of %5d ", file_list_index.pos + 1, files_count);
    return counter;
}

void draw_counter()
{
    String counter = counter_text();
    // Right-aligned: a list of a million entries widens the counter
    // leftwards over the column head, never past the row's end.
    con_put_at(con_max_x() - counter.length() + 1, COLUMN_HEAD_ROW, counter.c_text(), COLUMN_HEAD_ATTR);
}

// The name's head reaches to the counter; the counter sorts by nothing.
static char column_order_at(int x)
{
    if (x < 1 || x > con_max_x() - counter_text().length())
        return 0;
    std::vector<ColumnHead> heads = column_heads();
    int end = 0;
    for (const ColumnHead &h : heads) {
        end += h.text.length();
        if (x <= end)
            return h.order;
    }
    return heads.back().order;
}

void draw_screen()
{
    draw_header();
    draw_column_header();
    int page_size = con_max_y() - 7;
    for (int i = 0; i < page_size; i++) {
        int n = file_list_index.page + i;
        if (n >= 0 && n < files_count && files_list[n]) {
            draw_entry(n);
            continue;
        }
        con_put_at(1, i + LIST_TOP_ROW, "~", EMPTY_ROW_ATTR);
        con_clear_eol(EMPTY_ROW_ATTR);
    }
    if (files_count < 1)
        con_put_at((con_max_x() - 20) / 2, 10, " *** No files found *** ", NO_FILES_ATTR);
}

// The cursor marks of the toggles table, by tag_mark_type.
static const char *tag_mark()
{
    const char *mark = tag_mark_names[opt.tag_mark_type];
    return std::strlen(mark) >= 2 ? mark : ">>";
}

// The cursor brightens the entry's colour; one that is bright already
// carries into the background and makes a blue bar. Text in the colour of
// its own bar (a bright blue directory) takes the bar text's bright white,
// so that the cursor's row stays readable.
static int cursor_color(int color)
{
    color += CURSOR_BRIGHT;
    if (color == SELECTED_ATTR + CURSOR_BRIGHT)
        return SELECTED_CURSOR_ATTR;
    int fg = color & 15, bg = (color >> 4) & 7;
    return fg == bg ? (color & 0x70) | CLR_BRIGHTWHITE : color;
}

void draw_entry(int n)
{
    DK_ASSERT_TEXT(n >= 0 && n < files_count, "n >= 0 && n < files_count");
    DK_ASSERT_TEXT(files_list[n] != nullptr, "files_list[ n ] != NULL");
    int top = file_list_index.page;
    if (n < top || n >= top + con_max_y() - 7)
        return;
    FileEntry *fi = files_list[n];
    String line;
    line.assign(entry_view(fi));
    // The marks go into the blanks before the name, found by their cells
    // (an owner's name may take more bytes than cells).
    auto at = [&line](int col) { return text_fit(line.c_text(), col, line.length()); };
    int color = fi->_color;
    if (fi->_sel) {
        line.set_char(at(sel_col), '#');
        color = SELECTED_ATTR;
    }
    if (n == file_list_index.pos) {
        const char *mark = tag_mark();
        line.set_char(at(tag_col), mark[0]);
        line.set_char(at(tag_col + 1), mark[1]);
        color = cursor_color(color);
    }
    int y = n - top + LIST_TOP_ROW;
    put_row_text(1, y, line.c_text(), color);
    // The view is as many bytes as the screen is wide; a name in UTF-8 ends
    // short of the right edge, and the old row must not show behind it. A
    // full row has moved the cursor on to the next one, which is left alone.
    if (con_where_y() == y)
        con_clear_eol(color);
}

// "1,234.5": up to ten decimals without trailing zeros, digits grouped.
static String number_text(double v)
{
    String s;
    s.assign_real(v);
    s.group_digits(',');
    return s;
}

static String right(const String &s, int width)
{
    String r;
    r.format("%*s", width, s.c_text());
    return r;
}

static String percent(double part, double whole, const char *fmt)
{
    String s;
    if (whole == 0)
        s.assign("  n/a%");
    else
        s.format(fmt, part * 100 / whole);
    return s;
}

void draw_info()
{
    int w = con_max_x();
    int rows = con_max_y();
    String mb, line;
    mb.format("%0.3f MB", totals.free_bytes / 1024 / 1024);
    line.assign("Select :");
    line.append(right(number_text(totals.sel_count), 13));
    line.append("  Free :");
    line.append(right(mb, 13));
    line.append("  ");
    line.append(percent(totals.free_bytes, totals.total_bytes, "%5.1f%%"));
    line.append("  FSize:");
    line.append(right(number_text(totals.files_size), 14));
    line.append(" ");
    line.append(percent(totals.files_size, totals.total_bytes, "%4.1f%%"));
    line.append("  ");
    fit_width(line, w);
    con_put_at(1, rows - 3, line.c_text(), HEADER_ATTR);

    String part;
    mb.format("%0.3f MB", totals.total_bytes / 1024 / 1024);
    line.assign("SelSize:");
    line.append(right(number_text(totals.sel_size), 13));
    line.append("  Total:");
    line.append(right(mb, 13));
    part.format(" [%5.0f]", totals.block_size);
    line.append(part);
    part.format("  U: %s.%s@%s ", user_name.c_text(), group_name.c_text(), host_name.c_text());
    line.append(part);
    fit_width(line, w);
    put_row_text(1, rows - 2, line.c_text(), HEADER_ATTR);
}

void fit_list_to_screen()
{
    ScrollRange &r = file_list_index;
    r.min = 0;
    r.max = files_count - 1;
    r.fit(list_page_size());
}

void redraw_list_screen()
{
    con_clear(-1);
    fit_list_to_screen();
    invalidate_views();
    draw_screen();
    draw_info();
    redraw_status_lines();
    redraw_request = 2;
}

void redraw_pending()
{
    if (redraw_request) {
        if (redraw_request > 1)
            info_redraw = 1;
        draw_screen();
        redraw_request = 0;
    }
    if (info_redraw) {
        draw_info();
        info_redraw = 0;
    }
    draw_counter();
}

void refresh_screen()
{
    con_clear(-1);
    fit_list_to_screen();
    invalidate_views();
    redraw_request = 2;
}

void time_screen_draws()
{
    status_line1("Timing screen draws (x1000)...", STATUS_ATTR);
    std::clock_t start = std::clock();
    for (int i = 0; i < 1000; i++)
        draw_screen();
    double elapsed = double(std::clock() - start) / CLOCKS_PER_SEC;
    String msg;
    msg.format("Draw speed: %f dps.", elapsed > 0 ? 100 / elapsed : 0.0);
    status_line1(msg.c_text(), STATUS_ATTR);
}

// ---------------------------------------------------------------- cursor keys

// After a move: the two rows when the window stayed, else the whole list.
static void redraw_moved(int top_before, int a, int b)
{
    if (file_list_index.page != top_before) {
        request_redraw();
        return;
    }
    if (a >= 0 && a < files_count)
        draw_entry(a);
    if (b >= 0 && b < files_count)
        draw_entry(b);
}

void cursor_up()
{
    ScrollRange &r = file_list_index;
    if (files_count < 1 || r.pos == 0)
        return;
    int top = r.page;
    r.up();
    redraw_moved(top, r.pos + 1, r.pos);
}

void cursor_down()
{
    ScrollRange &r = file_list_index;
    if (files_count < 1 || r.pos >= files_count - 1)
        return;
    int top = r.page;
    r.down();
    redraw_moved(top, r.pos - 1, r.pos);
}

void page_up()
{
    ScrollRange &r = file_list_index;
    if (files_count < 1 || (r.page == 0 && r.pos == 0))
        return;
    int top = r.page, old = r.pos;
    r.page_up();
    redraw_moved(top, old, r.pos);
}

void page_down()
{
    ScrollRange &r = file_list_index;
    if (files_count < 1)
        return;
    if (r.page >= files_count - r.page_size && r.pos == files_count - 1)
        return;
    int top = r.page, old = r.pos;
    r.page_down();
    redraw_moved(top, old, r.pos);
}

void cursor_home()
{
    if (files_count < 1 || file_list_index.pos == 0)
        return;
    file_list_index.home();
    clamp_cursor();
    request_redraw();
}

void cursor_end()
{
    if (files_count < 1 || file_list_index.pos >= files_count - 1)
        return;
    file_list_index.end();
    clamp_cursor();
    request_redraw();
}

void cursor_random()
{
    if (files_count < 1)
        return;
    file_list_index.go(std::rand() % files_count);
    clamp_cursor();
    request_redraw();
}

void toggle_entry(int n)
{
    FileEntry *fi = files_list[n];
    double size = fi->_size < 0 ? 0 : fi->_size;
    if (fi->_sel) {
        totals.sel_count--;
        totals.sel_size -= size;
    } else {
        totals.sel_count++;
        totals.sel_size += size;
    }
    fi->_sel = !fi->_sel;
    draw_entry(n);
    info_redraw = 1;
}

void toggle_select()
{
    if (files_count < 1)
        return;
    toggle_entry(file_list_index.pos);
    cursor_down();
    draw_entry(file_list_index.pos);
}

int entry_at_row(int y)
{
    int n = file_list_index.page + y - LIST_TOP_ROW;
    if (y < LIST_TOP_ROW || y >= LIST_TOP_ROW + list_page_size() || n >= files_count)
        return -1;
    return n;
}

void cursor_to_entry(int n)
{
    ScrollRange &r = file_list_index;
    int top = r.page, old = r.pos;
    r.pos = n;
    redraw_moved(top, old, n);
}

// ---------------------------------------------------------------- columns and order

void toggle_column(int key)
{
    switch (key) {
    case '1': opt.show_mode = !opt.show_mode; break;
    case '2': opt.show_owner = !opt.show_owner; break;
    case '3': opt.show_group = !opt.show_group; break;
    case '4': opt.show_time = !opt.show_time; break;
    case '5': opt.show_size = !opt.show_size; break;
    case '6': opt.show_type = !opt.show_type; break;
    case '0': opt.long_name_view = !opt.long_name_view; break;
    case '7': opt.time_type = (opt.time_type + 1) % 3; break;
    case '8':
        opt.show_mode = opt.show_owner = opt.show_group = 1;
        opt.show_time = opt.show_size = opt.show_type = 1;
        break;
    default: return;
    }
    settle_view_options();
    invalidate_views();
}

void arrange_menu()
{
    static const char *const orders[] = {
        "N Name", "M Name### (RTFM)", "E Extension", "S Size", "T Time", "D Time",
        "A Attr/mode", "O Owner", "G Group", "U Unsorted", "---", "V Move Entry",
    };
    StringArray items(16, 16);
    for (const char *o : orders)
        items.append(o);
    int r = app_pick(50, 5, "Arrange", items);
    if (r < 0)
        return;
    char order = items.get(r)[0];
    if (order == 'V') {
        reorder_entry();
        return;
    }
    StringArray dirs(2, 2);
    dirs.append("A Ascending");
    dirs.append("D Descending");
    int d = app_pick(50, 5, "Order", dirs);
    if (d < 0)
        return;
    sort_by(order, dirs.get(d)[0]);
}

void sort_by(char order, char direction)
{
    opt.sort_order = (unsigned char)order;
    opt.sort_direction = (unsigned char)direction;
    settle_view_options();
    status_line1("Sorting...", STATUS_ATTR);
    sort_files();
    status_line1("", STATUS_ATTR);
}

void sort_by_column(int x)
{
    char order = column_order_at(x);
    if (order == 0)
        return;
    int now = opt.sort_order == 'D' ? 'T' : opt.sort_order;
    char direction = 'A';
    if (now == order)
        direction = opt.sort_direction == 'A' ? 'D' : 'A';
    sort_by(order, direction);
}

namespace {

// Up and Down carry the current entry through the list; the list screen
// beneath is all it shows.
struct Reorder : ModalScreen {
    void draw() override {}

    bool key(int k) override
    {
        if (k == KC_ENTER || k == KC_ESC)
            return true;
        int old = file_list_index.pos;
        if (k == KC_UP)
            cursor_up();
        else if (k == KC_DOWN)
            cursor_down();
        else
            return false;
        int now = file_list_index.pos;
        if (now != old) {
            FileEntry *moved = files_list[old];
            files_list[old] = files_list[now];
            files_list[now] = moved;
        }
        draw_screen();
        return false;
    }
};

} // namespace

void reorder_entry()
{
    if (files_count < 1)
        return;
    String msg;
    msg.format("MOVE/REORDER File entry: %s", current_entry()->name());
    status_line1(msg.c_text(), STATUS_ATTR);
    status_line2("Use Up/Down Arrows to reorder, ESC,ENTER when done.", STATUS_ATTR);
    Reorder reorder;
    run_modal(reorder);
    status_line1(" ", STATUS_ATTR);
    status_line2(" ", STATUS_ATTR);
}
