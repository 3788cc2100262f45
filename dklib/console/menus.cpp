#include "menus.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "modal.h"
#include "scroll.h"
#include "textcells.h"

#include <cstring>

MenuLook menu_look;

namespace {

bool is_separator(const char *text)
{
    return text && text[0] == '-' && text[1] == '-';
}

// Navigation keys move the range; true when the key was one of them.
bool navigate(ScrollRange &r, int key)
{
    switch (key) {
    case KC_UP: r.up(); return true;
    case KC_DOWN: r.down(); return true;
    case KC_PGUP: r.page_up(); return true;
    case KC_PGDN: r.page_down(); return true;
    case KC_HOME: r.home(); return true;
    case KC_END: r.end(); return true;
    default: return false;
    }
}

// After a resize the page size changes; keep the cursor inside the window.
void fit_window(ScrollRange &r, int page_size)
{
    r.page_size = page_size > 0 ? page_size : 1;
    if (r.pos < r.page)
        r.page = r.pos;
    if (r.pos > r.page + r.page_size - 1)
        r.page = r.pos - r.page_size + 1;
    if (r.page < 0)
        r.page = 0;
}

// Writes a row of a box, cut at the right screen edge so that it never
// wraps onto the next row.
void put_row(int x, int y, const String &row, int attr)
{
    int room = con_max_x() - x + 1;
    if (room <= 0)
        return;
    String cut = row;
    cut.truncate(text_fit(cut.c_text(), room, cut.length()));
    con_put_at(x, y, cut.c_text(), attr);
}

String fitted(const char *text, int w, char fill)
{
    // By cells: a name in UTF-8 takes fewer cells than bytes.
    String s(text);
    s.truncate(text_fit(s.c_text(), w, s.length()));
    for (int cells = text_cells(s.c_text(), s.length()); cells < w; cells++)
        s.append_char(fill);
    return s;
}

String enclosed(const String &text, bool borders, const char *left, const char *right)
{
    String s(borders ? left : "  ");
    s += text;
    s += borders ? right : "  ";
    return s;
}

String bottom_line(int w)
{
    String s("`");
    String dashes;
    dashes.pad(-(w + 2), '-');
    s += dashes;
    s += "'";
    return s;
}

// ---- the mouse ---------------------------------------------------------------------

bool is_wheel(MouseKind kind)
{
    return kind == MOUSE_WHEEL_UP || kind == MOUSE_WHEEL_DOWN;
}

bool is_click(MouseKind kind)
{
    return kind == MOUSE_LEFT || kind == MOUSE_DOUBLE;
}

// The wheel moves the cursor and stops at the ends, where the arrow keys
// of a box would wrap.
void wheel_move(ScrollRange &r, MouseKind kind, int rows)
{
    for (int i = 0; i < rows; i++) {
        if (kind == MOUSE_WHEEL_UP && r.pos > r.min)
            r.up();
        else if (kind == MOUSE_WHEEL_DOWN && r.pos < r.max)
            r.down();
    }
}

constexpr int OUTSIDE_BOX = -2;
constexpr int ON_FRAME = -1;

// Where a press lands on a box: outside it, on its title or bottom line,
// or on the row of an item index (which may lie past the items).
template <class Box> int box_row_at(const Box &box, const MouseEvent &e)
{
    int bottom = box.y + box.h + (box.look.borders ? 1 : 0);
    if (e.x < box.x || e.x > box.x + box.w + 3 || e.y < box.y || e.y > bottom)
        return OUTSIDE_BOX;
    if (e.y == box.y || e.y > box.y + box.h)
        return ON_FRAME;
    return box.cur.page + e.y - box.y - 1;
}

// ---- pick_box ---------------------------------------------------------------------

// The keys the two boxes take alike: the cursor keys move in it, and keys
// outside the byte range do nothing. True when k was one of them.
template <class Box> bool box_moves(Box &box, int k)
{
    return navigate(box.cur, k) || k > 255 || k < 0;
}

// A new screen size lays a box out again.
template <class Box> void box_relayout(Box &box)
{
    box.layout();
    fit_window(box.cur, box.h);
}

struct PickBox {
    int x, y;
    const char *title;
    const StringArray &items;
    int hotkey_col;
    MenuLook &look;
    int w = 0, h = 0;
    ScrollRange cur{};

    void layout()
    {
        w = items.longest();
        // The title is drawn after a space: the box is wide enough for all
        // of it (the space after it may fall at the edge).
        int tl = int(std::strlen(title)) + 1;
        if (tl > w)
            w = tl;
        h = items.count() < 1 ? 1 : items.count();
        if (x + w > con_max_x())
            w = con_max_x() - x - 1;
        if (y + h > con_max_y() - 5)
            h = con_max_y() - y - 5;
        if (w < 1)
            w = 1;
        if (h < 1)
            h = 1;
    }

    void draw()
    {
        bool b = look.borders != 0;
        String t = " ";
        t += title;
        t += " ";
        put_row(x, y, enclosed(fitted(t.c_text(), w, b ? '-' : ' '), b, ".-", "-."), look.title);
        for (int i = 0; i < h; i++) {
            int n = cur.page + i;
            const char *text = n < items.count() ? items.get(n) : "~";
            String row = fitted(text, w, is_separator(text) && n < items.count() ? '-' : ' ');
            put_row(x, y + 1 + i, enclosed(row, b, "| ", " |"),
                    n == cur.pos ? look.current : look.normal);
        }
        if (b)
            put_row(x, y + h + 1, bottom_line(w), look.normal);
    }

    void relayout() { box_relayout(*this); }

    int hotkey(int n) const
    {
        if (hotkey_col < 0)
            return 0;
        const char *text = items.get(n);
        if (is_separator(text))
            return ' ';
        if (int(std::strlen(text)) <= hotkey_col)
            return 0;
        return ascii_upper((unsigned char)text[hotkey_col]);
    }

    bool choosable(int n) const
    {
        return n >= 0 && n < items.count() && !is_separator(items.get(n));
    }

    int choose(int n, int action)
    {
        look.exit_key = hotkey(n);
        look.action_key = action;
        return n;
    }

    int escape()
    {
        look.exit_key = KC_ESC;
        look.action_key = 0;
        return -1;
    }

    // A click on an item chooses it as its hot key would; one outside the
    // box is Escape.
    int mouse(const MouseEvent &e)
    {
        if (is_wheel(e.kind)) {
            wheel_move(cur, e.kind, 1);
            return -3;
        }
        int n = box_row_at(*this, e);
        if (n == OUTSIDE_BOX)
            return escape();
        return is_click(e.kind) && choosable(n) ? choose(n, -1) : -3;
    }

    // The chooser's answer to one key, or -3 to go on.
    int key(int k)
    {
        if (is_mouse_key(k))
            return mouse(mouse_event(k));
        if (box_moves(*this, k))
            return -3;
        if (k == KC_ESC)
            return escape();
        if (k == KC_ENTER)
            return choosable(cur.pos) ? choose(cur.pos, -1) : -3;
        if (look.action_key >= 0 && look.action_key == k && choosable(cur.pos))
            return choose(cur.pos, -2);
        if (hotkey_col < 0)
            return -3;
        int want = ascii_upper(k);
        for (int n = 0; n < items.count(); n++)
            if (!is_separator(items.get(n)) && hotkey(n) == want)
                return choose(n, -1);
        return -3;
    }
};

// ---- option_box ------------------------------------------------------------------

int option_count(const OptionItem *items)
{
    int n = 0;
    while (items[n].key != -1)
        n++;
    return n;
}

int name_count(const char **names)
{
    int n = 0;
    while (names && names[n])
        n++;
    return n;
}

const char *value_name(const OptionItem &it)
{
    int n = name_count(it.names);
    int v = it.value ? *it.value : 0;
    return (v >= 0 && v < n) ? it.names[v] : "";
}

void cycle(OptionItem &it)
{
    if (is_separator(it.label) || !it.value)
        return;
    int v = *it.value + 1;
    *it.value = v < name_count(it.names) ? v : 0;
}

struct OptionBox {
    int x, y;
    const char *title;
    OptionItem *items;
    MenuLook &look;
    int count = 0;
    int w = 0, h = 0;
    ScrollRange cur{};

    void layout()
    {
        int longest = 0;
        for (int n = 0; n < count; n++) {
            int l = int(std::strlen(items[n].label));
            if (l > longest)
                longest = l;
        }
        w = longest + 9;
        int tl = int(std::strlen(title));
        if (tl > w)
            w = tl;
        h = count < 1 ? 1 : count;
        if (x + w > con_max_x())
            w = con_max_x() - x - 1;
        if (y + h > con_max_y() - 4)
            h = con_max_y() - y - 5;
        if (w < 7)
            w = 7;
        if (h < 1)
            h = 1;
    }

    String row_text(int n) const
    {
        if (n >= count)
            return fitted(" ~", w + 2, ' ');
        const OptionItem &it = items[n];
        if (is_separator(it.label)) {
            String s(it.label);
            s.pad(-w, '-');
            s += "--";
            return s;
        }
        String s(" ");
        s.append_char(char(it.key));
        s += " ";
        s += it.label;
        s.pad(-(w - 6), ' ');
        String name(value_name(it));
        name.pad(6, ' ');
        s += " ";
        s += name;
        s += " ";
        return s;
    }

    void draw()
    {
        bool b = look.borders != 0;
        String t = fitted(title, w, b ? '-' : ' ');
        put_row(x, y, enclosed(t, b, ".-", "-."), look.title);
        for (int i = 0; i < h; i++) {
            int n = cur.page + i;
            String row(b ? "|" : " ");
            row += row_text(n);
            row += b ? "|" : " ";
            put_row(x, y + 1 + i, row, n == cur.pos ? look.current : look.normal);
        }
        if (b)
            put_row(x, y + h + 1, bottom_line(w), look.normal);
    }

    void relayout() { box_relayout(*this); }

    // A click on an item cycles its value as its key would; one outside
    // the box is Escape.
    int mouse(const MouseEvent &e)
    {
        if (is_wheel(e.kind)) {
            wheel_move(cur, e.kind, 1);
            return -3;
        }
        int n = box_row_at(*this, e);
        if (n == OUTSIDE_BOX) {
            look.exit_key = KC_ESC;
            return 0;
        }
        if (is_click(e.kind) && n >= 0 && n < count)
            cycle(items[n]);
        return -3;
    }

    int key(int k)
    {
        if (is_mouse_key(k))
            return mouse(mouse_event(k));
        if (box_moves(*this, k))
            return -3;
        if (k == KC_ESC)
            return 0;
        if (k == KC_ENTER)
            return 1;
        if (k == ' ') {
            if (cur.pos >= 0 && cur.pos < count)
                cycle(items[cur.pos]);
            return -3;
        }
        for (int n = 0; n < count; n++) {
            if (items[n].key == k) {
                cycle(items[n]);
                break;
            }
        }
        return -3;
    }
};

// ---- pick_screen -------------------------------------------------------------------

struct PickScreen {
    const char *title;
    const StringArray &items;
    MenuLook &look;
    ScrollRange cur{};

    int page_size() const
    {
        int n = con_max_y() - 3;
        return n > 0 ? n : 1;
    }

    void draw()
    {
        int width = con_max_x() - 1;
        String t(title);
        t.truncate(text_fit(t.c_text(), width, t.length()));
        con_put_at(1, 1, t.c_text(), look.title);
        con_clear_eol(look.title);
        for (int i = 0; i < page_size(); i++) {
            int n = cur.page + i;
            String text(n < items.count() ? items.get(n) : "~");
            if (width >= 3)
                text_ellipsize(text, width);
            int attr = n == cur.pos ? look.current : look.normal;
            con_put_at(1, 2 + i, text.c_text(), attr);
            con_clear_eol(attr);
        }
        String counter;
        counter.format(" %5d of %5d", cur.pos + 1, items.count());
        con_put_at(con_max_x() - 15, 1, counter.c_text(), look.title);
    }

    void relayout() { fit_window(cur, page_size()); }

    // A click puts the cursor on an item, a double click chooses it as
    // Enter does.
    int mouse(const MouseEvent &e)
    {
        if (is_wheel(e.kind)) {
            wheel_move(cur, e.kind, MOUSE_WHEEL_ROWS);
            return -3;
        }
        int n = cur.page + e.y - 2;
        if (!is_click(e.kind) || e.y < 2 || e.y >= 2 + page_size() || n >= items.count())
            return -3;
        cur.pos = n;
        if (e.kind != MOUSE_DOUBLE)
            return -3;
        look.exit_key = 13;
        return n;
    }

    int key(int k)
    {
        if (is_mouse_key(k))
            return mouse(mouse_event(k));
        if (k == KC_ENTER) {
            if (items.count() < 1)
                return -3;
            look.exit_key = 13;
            return cur.pos;
        }
        if (k == KC_ESC) {
            look.exit_key = 27;
            return -1;
        }
        if (navigate(cur, k))
            return -3;
        // An action key of 0 (or the -1/-2 left by an earlier run) means none.
        if (look.action_key > 0 && ascii_lower(k & 0xFF) == ascii_lower(look.action_key & 0xFF)) {
            look.exit_key = look.action_key;
            return -2;
        }
        return -3;
    }
};

// A menu on the modal loop: it answers -3 while it has no answer yet, and
// every key read (the resize code too) is left in exit_key first.
template <class Menu> struct MenuScreen : ModalScreen {
    Menu &menu;
    MenuLook &look;
    int answer = -3;

    MenuScreen(Menu &m, MenuLook &l) : menu(m), look(l) {}
    void draw() override { menu.draw(); }
    void relayout() override
    {
        look.exit_key = KC_RESIZE;
        menu.relayout();
    }
    bool key(int k) override
    {
        look.exit_key = k;
        answer = menu.key(k);
        return answer != -3;
    }
};

template <class Menu> int run_menu(Menu &menu, MenuLook &look)
{
    MenuScreen<Menu> screen(menu, look);
    run_modal(screen);
    return screen.answer;
}

} // namespace

int pick_box(int x, int y, const char *title, const StringArray &items, int hotkey_col,
             MenuLook &look)
{
    PickBox box{x, y, title ? title : "", items, hotkey_col, look};
    box.layout();
    box.cur = {1, 1, 0, items.count() - 1, 0, 0, box.h};
    return run_menu(box, look);
}

int option_box(int x, int y, const char *title, OptionItem *items, MenuLook &look)
{
    OptionBox box{x, y, title ? title : "", items, look};
    box.count = option_count(items);
    box.layout();
    box.cur = {1, 1, 0, box.count - 1, 0, 0, box.h};
    return run_menu(box, look);
}

int pick_screen(const char *title, const StringArray &items, MenuLook &look)
{
    PickScreen ps{title ? title : "", items, look};
    ps.cur = {look.smooth, 0, 0, items.count() - 1, 0, 0, ps.page_size()};
    return run_menu(ps, look);
}
