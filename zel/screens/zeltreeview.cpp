// The directory tree view: a full-screen modal unit with its own key table.
#include "zeltreeview.h"

#include "console.h"
#include "dkstring.h"
#include "fnmatch.h"
#include "keytable.h"
#include "modal.h"
#include "scroll.h"
#include "zelcolors.h"
#include "zeldir.h"
#include "zelsel.h"
#include "zelopt.h"
#include "zelsizes.h"
#include "zelstate.h"
#include "zeltree.h"
#include "zelview.h"

#include <cstring>

namespace {

// The bars of the head: "/" continues a depth, a backslash ends it, a name
// character is only room.
std::string head_marks(const std::string &head, bool compact)
{
    // With "/abc/" after the fixed part, the full form gives "|   |--", one cell for each
    // character, and the compact form "|  |--", three cells for each depth and none for names.
    std::string out = head.substr(0, TREE_PATH_POS);
    for (size_t i = TREE_PATH_POS; i < head.size(); i++) {
        char c = head[i] == '/' ? '|' : head[i] == '\\' ? '\\' : '+';
        if (!compact)
            out += (c == '|') ? '|' : ' ';
        else if (c == '|')
            out += "|  ";
        else if (c == '\\')
            out += "   ";
    }
    // Two cells of room after the last depth make way for the dashes. The test keeps the fixed
    // part whole when no depth follows it.
    if (compact && out.size() >= TREE_PATH_POS + 2)
        out.resize(out.size() - 2);
    return out + "--";
}

class TreeView;
using TreeCommand = bool (*)(TreeView &view, int key);

// The lines themselves live in dir_tree; the view holds just the cursor and page over them. A
// command that replaces the tree must therefore call reset before it draws.
class TreeView : public ModalScreen {
public:
    ScrollRange range{};

    TreeView() { reset(0); }

    void reset(int pos)
    {
        range.smooth = opt.dynamic_scroll;
        range.wrap = 0;
        range.min = 0;
        range.max = dir_tree.count() - 1;
        range.page_size = list_page_size();
        range.pos = 0;
        range.page = 0;
        // A pos of 0, a negative one or one past the end leaves the cursor on the first line.
        if (pos > 0 && pos <= range.max)
            range.go(pos);
    }

    void relayout() override { range.fit(list_page_size()); }

    void draw() override
    {
        draw_heading();
        draw_page();
        draw_foot();
    }

    bool key(int k) override;

    bool empty() const { return dir_tree.count() == 0; }
    std::string current_path() const { return empty() ? "" : tree_path_of(range.pos); }

    void draw_heading()
    {
        std::string heading = "        SiZE  DiRECTORY";
        int width = con_max_x() - 16;
        heading.resize(width > 0 ? size_t(width) : 0, ' ');
        con_put_at(1, COLUMN_HEAD_ROW, heading.c_str(), COLUMN_HEAD_ATTR);
        draw_counter_text();
    }

    void draw_counter_text()
    {
        String counter;
        counter.format("%5d of %5d ", range.pos + 1, dir_tree.count());
        con_put_at(con_max_x() - 14, COLUMN_HEAD_ROW, counter.c_text(), COLUMN_HEAD_ATTR);
    }

    void draw_page()
    {
        for (int i = 0; i < range.page_size; i++)
            draw_line(range.page + i);
    }

    void draw_line(int n)
    {
        int row = LIST_TOP_ROW + n - range.page;
        if (n < range.page || row >= LIST_TOP_ROW + range.page_size)
            return;
        if (n >= dir_tree.count()) {
            con_put_at(1, row, "~", LIST_ROW_ATTR);
            con_clear_eol(LIST_ROW_ATTR);
            return;
        }
        bool current = n == range.pos;
        TreeRow r = tree_row(dir_tree.get(n), con_max_x(), opt.compact_tree);
        con_put_at(1, row, r.head.c_str(), current ? LIST_CURRENT_ATTR : LIST_ROW_ATTR);
        con_put_attr(r.name.c_str(), current ? LIST_CURRENT_ATTR : TREE_NAME_ATTR);
        con_clear_eol(current ? LIST_CURRENT_ATTR : LIST_ROW_ATTR);
    }

    void draw_foot()
    {
        String path = current_path().c_str();
        path.ellipsize(con_max_x() - 1);
        con_put_at(1, con_max_y() - 3, path.c_text(), HEADER_ATTR);
        con_clear_eol(HEADER_ATTR);
        con_put_at(1, con_max_y() - 2,
                   "----- R Rebuild --- L Load --- W Write/Save --- S Inc. search --- Z Size -----",
                   HEADER_ATTR);
        con_clear_eol(HEADER_ATTR);
        // Moving the cursor draws the foot but not the heading, so the counter is refreshed from
        // here.
        draw_counter_text();
    }

    // What a key changed: the page when its first line moved, else the
    // two lines the cursor left and reached.
    void show_move(int old_pos, int old_page)
    {
        if (range.page != old_page)
            draw_page();
        else if (range.pos != old_pos) {
            draw_line(old_pos);
            draw_line(range.pos);
        }
        draw_foot();
    }
};

// ---------------------------------------------------------------- search

bool search_char(int k)
{
    if ((k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9'))
        return true;
    // strchr also finds the closing null of its string, so k = 0 must be kept out; codes from 128
    // up are kept out before they are narrowed to a char.
    return k > 0 && k < 128 && std::strchr("._-~?*>[]", k) != nullptr;
}

// /usr/lib/ gives lib, and the root gives an empty name. The result points into name, so it lives
// as long as the caller leaves that string alone.
const char *last_name(const std::string &path, std::string &name)
{
    std::string p = path;
    while (!p.empty() && p.back() == '/')
        p.pop_back();
    size_t slash = p.find_last_of('/');
    name = slash == std::string::npos ? p : p.substr(slash + 1);
    return name.c_str();
}

// The first line from `from` on, cyclically, whose name matches the
// pattern; at most count lines are looked at. -1 when none does.
int search_from(int from, int count, const String &pattern)
{
    // Worked on a copy: the pattern shown to the user stays as typed while expand_mask changes the
    // mask in place.
    String mask = pattern;
    expand_mask(mask);
    int n = dir_tree.count();
    for (int k = 0; k < count && n > 0; k++) {
        int i = (from + k) % n;
        std::string name;
        if (!*last_name(tree_path_of(i), name))
            continue;
        if (match_name(mask.c_text(), name.c_str(), MN_CASEFOLD) == 0)
            return i;
    }
    return -1;
}

// A second modal screen over the tree view. It holds a reference to the view and moves its cursor,
// so the view must outlive it. A key that is neither Tab, Backspace nor a search character ends
// it.
class TreeSearch : public ModalScreen {
public:
    explicit TreeSearch(TreeView &view) : view_(view) {}

    void draw() override { status_line2(pattern_.c_text(), STATUS_ATTR); }

    bool key(int k) override
    {
        bool advance = k == KC_TAB;
        if (k == KC_BACKSPACE) {
            if (pattern_.length())
                pattern_.truncate(pattern_.length() - 1);
        } else if (!advance && !search_char(k)) {
            status_line1("", STATUS_ATTR);
            status_line2("", STATUS_ATTR);
            return true;
        } else if (!advance) {
            char c[2] = {char(k), 0};
            pattern_.append(c);
        }
        status_line2(pattern_.c_text(), STATUS_ATTR);
        find(advance);
        return false;
    }

private:
    // Without Tab the current line may match again; Tab looks past it.
    void find(bool advance)
    {
        int n = dir_tree.count();
        if (n == 0)
            return;
        int from = advance ? (view_.range.pos + 1) % n : view_.range.pos;
        // With Tab and 10 lines, 9 are looked at, from the next one round to the one before the
        // cursor. With a single line that is 0, so nothing is found.
        int found = search_from(from, advance ? n - 1 : n, pattern_);
        // Without a match the cursor stays and the pattern keeps the new character, for Backspace
        // to remove.
        if (found < 0)
            return;
        int old_pos = view_.range.pos, old_page = view_.range.page;
        view_.range.go(found);
        view_.show_move(old_pos, old_page);
    }

    TreeView &view_;
    String pattern_;
};

// ---------------------------------------------------------------- keys

bool key_leave(TreeView &, int)
{
    redraw_request = 2;
    return true;
}

bool key_enter(TreeView &view, int)
{
    if (view.empty())
        return false;
    std::string path = view.current_path();
    change_dir(path.c_str());
    redraw_request = 2;
    return true;
}

bool key_size(TreeView &view, int)
{
    if (view.empty())
        return false;
    std::string path = view.current_path();
    double size = dir_size(path.c_str());
    tree_set_size(path.c_str(), size);
    view.draw_page();
    status_line1("Done.", STATUS_ATTR);
    return false;
}

bool key_load(TreeView &view, int)
{
    tree_load();
    // The new tree may have fewer lines than the old one, so the cursor and its limits are set
    // anew before drawing.
    view.reset(0);
    view.draw();
    return false;
}

bool key_rebuild(TreeView &view, int)
{
    tree_rebuild();
    view.reset(0);
    view.draw();
    status_line1("Rebuild done.", STATUS_ATTR);
    return false;
}

bool key_save(TreeView &, int)
{
    tree_save();
    return false;
}

bool key_search(TreeView &view, int)
{
    status_line1("Enter search pattern: ( use TAB to advance )", STATUS_ATTR);
    TreeSearch search(view);
    run_modal(search);
    return false;
}

template <void (ScrollRange::*Move)()> bool key_move(TreeView &view, int)
{
    int old_pos = view.range.pos, old_page = view.range.page;
    (view.range.*Move)();
    view.show_move(old_pos, old_page);
    return false;
}

// A click puts the cursor on a line, a double click is Enter, the wheel
// moves three lines.
bool key_mouse(TreeView &view, int key)
{
    MouseEvent e = mouse_event(key);
    ScrollRange &r = view.range;
    int old_pos = r.pos, old_page = r.page;
    if (e.kind == MOUSE_WHEEL_UP || e.kind == MOUSE_WHEEL_DOWN) {
        void (ScrollRange::*step)() = e.kind == MOUSE_WHEEL_UP ? &ScrollRange::up : &ScrollRange::down;
        for (int i = 0; i < MOUSE_WHEEL_ROWS; i++)
            (r.*step)();
        view.show_move(old_pos, old_page);
        return false;
    }
    int n = r.page + e.y - LIST_TOP_ROW;
    bool on_line = e.y >= LIST_TOP_ROW && e.y < LIST_TOP_ROW + r.page_size && n < dir_tree.count();
    if (!on_line || (e.kind != MOUSE_LEFT && e.kind != MOUSE_DOUBLE))
        return false;
    r.pos = n;
    view.show_move(old_pos, old_page);
    // The cursor is already on the clicked line, so Enter acts on that one, and its true closes
    // the view. A single click returns false.
    return e.kind == MOUSE_DOUBLE && key_enter(view, KC_ENTER);
}

const KeyRowOf<TreeCommand> tree_keys[] = {
    {KC_ENTER, KC_ENTER, key_enter},
    {KC_ESC, KC_ESC, key_leave},
    {'-', '-', key_leave},
    {'z', 'z', key_size},
    {KC_CTRL_Z, KC_CTRL_Z, key_size},
    {'l', 'l', key_load},
    {'r', 'r', key_rebuild},
    {'w', 'w', key_save},
    {'s', 's', key_search},
    {KC_HOME, KC_HOME, key_move<&ScrollRange::home>},
    {KC_END, KC_END, key_move<&ScrollRange::end>},
    {KC_UP, KC_UP, key_move<&ScrollRange::up>},
    {KC_DOWN, KC_DOWN, key_move<&ScrollRange::down>},
    {KC_PGUP, KC_PGUP, key_move<&ScrollRange::page_up>},
    {KC_PGDN, KC_PGDN, key_move<&ScrollRange::page_down>},
    {KC_MOUSE, KC_MOUSE_LAST, key_mouse},
};

bool TreeView::key(int k)
{
    k = ascii_lower(k);
    const auto *row = find_key_row(tree_keys, k);
    return row && row->command(*this, k);
}

} // namespace

TreeRow tree_row(const char *line, int width, bool compact)
{
    std::string s = line;
    // Without this the last slash would be the closing one and the name would come out empty. A
    // line ending in /usr/lib/ is split into a head up to /usr/ and the name lib.
    if (!s.empty() && s.back() == '/')
        s.pop_back();
    size_t cut = s.find_last_of('/');
    cut = cut == std::string::npos ? s.size() : cut + 1;
    TreeRow r{head_marks(s.substr(0, cut), compact), s.substr(cut)};
    size_t room = width > 1 ? size_t(width - 1) : 0;
    // One column stays free. The head takes room first and the name gets the rest: on 80 columns a
    // head of 30 leaves 49 for the name. The first branch also ensures that room - head.size()
    // cannot drop below zero in the second.
    if (r.head.size() > room) {
        r.head.resize(room);
        r.name.clear();
    } else if (r.name.size() > room - r.head.size()) {
        r.name.resize(room - r.head.size());
    }
    return r;
}

void tree_view()
{
    if (tree_empty())
        tree_load();
    // Asked again after the load: the rebuild runs just when that brought no lines.
    if (tree_empty())
        tree_rebuild();
    status_line1(" ", STATUS_ATTR);
    TreeView view;
    // Opens on the line of the work path; an index that does not fit the tree leaves the cursor on
    // the first line.
    view.reset(tree_find(work_path.c_text()));
    run_modal(view);
}
