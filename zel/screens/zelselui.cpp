// The global-select command: the three menus, the mask, target and search
// prompts and the status lines around the select engine (zelsel).
#include "zelselui.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "menus.h"
#include "zelcolors.h"
#include "zeldir.h"
#include "zelhist.h"
#include "zelhook.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelprompt.h"
#include "zelsel.h"
#include "zelstate.h"
#include "zelview.h"

namespace {

constexpr int MENU_X = 50;
constexpr int MENU_Y = 5;

// A menu row and what its hot key does; false when the command is to end
// without recomputing the totals or asking for a redraw.
struct SelectRow {
    const char *text;
    bool (*run)();
};

// The row whose hot key the menu ended with (the first character of the
// row chosen), or null after Escape.
template <size_t N> const SelectRow *pick_row(const char *title, const SelectRow (&rows)[N])
{
    StringArray items(16, 16);
    for (const SelectRow &r : rows)
        items.append(r.text);
    if (app_pick(MENU_X, MENU_Y, title, items) < 0)
        return nullptr;
    for (const SelectRow &r : rows)
        if (r.run && r.text[0] == menu_look.exit_key)
            return &r;
    return nullptr;
}

void clear_status_lines()
{
    status_line1(" ", STATUS_ATTR);
    status_line2(" ", STATUS_ATTR);
}

template <bool WithDirs> bool all()
{
    select_all(WithDirs);
    return true;
}

bool reverse()
{
    select_reverse();
    return true;
}

bool clear()
{
    select_clear();
    return true;
}

template <HideWhat What> bool hide()
{
    hide_entries(What);
    return true;
}

template <MaskOp Op> bool by_mask()
{
    static const char *const titles[] = {
        "Select by mask: (with directories)",
        "Select by mask: (w/o directories)",
        "Deselect by mask:",
    };
    status_line1(titles[int(Op)], STATUS_ATTR);
    String masks;
    if (prompt_line("", masks, HID_SELECT_MASK))
        select_by_masks(masks.c_text(), Op, opt.mask_auto_expand != 0);
    clear_status_lines();
    return true;
}

// A target typed relative to the work path is taken from there, not from
// wherever the process happens to stand.
void absolute_target(String &target)
{
    expand_home(target);
    if (target.char_at(0) != '/')
        target.insert(0, work_path.c_text());
    target.ensure_end('/');
}

bool different()
{
    if (work_mode != WM_NORMAL) {
        status_line1("GlobalSelect/Different not available in this mode.", STATUS_ATTR);
        return true;
    }
    String target;
    // An empty answer would make the root directory the target.
    if (path_prompt("Target directory:", target, true) && target.length()) {
        absolute_target(target);
        select_different(target.c_text(), *op_hook);
    }
    status_line1("Done.", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    return true;
}

template <SameWhat What> bool same()
{
    select_same(What);
    return true;
}

bool same_menu()
{
    static const SelectRow rows[] = {
        {"N Name", same<SameWhat::name>},
        {"E Extension", same<SameWhat::ext>},
        {"S Size", same<SameWhat::size>},
        {"T Time", same<SameWhat::time>},
        {"I Time (1 min.round)", same<SameWhat::time_minute>},
        {"D Date", same<SameWhat::date>},
        {"M Date+Time", same<SameWhat::date_time>},
        {"A Attr/Mode", same<SameWhat::mode>},
        {"P Type (TP)", same<SameWhat::type>},
    };
    if (const SelectRow *r = pick_row("Select Same...", rows))
        r->run();
    return true;
}

// The kind prefix the content search reads from the pattern's first
// character, and whether letter case is folded.
struct SearchKind {
    char key;
    const char *prefix;
    bool fold;
};

constexpr SearchKind search_kinds[] = {
    {'F', "\\", true}, {'S', "\\", false}, {'H', "$", false}, {'/', "~", false}, {'\\', "~", true},
};

// A pattern the search cannot use changes no selection; a bad expression's
// error text stays on status line one, where the engine writes it.
void scan_contents(const SearchKind &kind, const String &answer)
{
    String pattern = kind.prefix;
    pattern.append(answer);
    clear_status_lines();
    con_goto(1, con_max_y() - 1);
    if (!content_pattern_usable(pattern.c_text(), kind.fold))
        return;
    select_by_content(pattern.c_text(), kind.fold, *op_hook);
    clear_status_lines();
}

bool no_run()
{
    return false;
}

bool extended()
{
    if (work_mode != WM_NORMAL) {
        status_line1("GlobalSelect/Extended not available in this mode.", STATUS_ATTR);
        return false;
    }
    static const SelectRow rows[] = {
        {"--searching--", nullptr}, {"F Find string (no case)", no_run},
        {"S Scan string (case sense)", no_run}, {"H Hex  string", no_run},
        {"/ Regular expression", no_run}, {"\\ Reg.exp (no case)", no_run},
    };
    const SelectRow *r = pick_row("Extended G.Select", rows);
    if (!r)
        return false;
    const SearchKind *kind = nullptr;
    for (const SearchKind &k : search_kinds)
        if (k.key == r->text[0])
            kind = &k;
    status_line1("", STATUS_ATTR);
    String answer;
    if (prompt_line("Search string: ", answer, HID_SELECT_SEARCH) && kind)
        scan_contents(*kind, answer);
    else
        clear_status_lines();
    return true;
}

const SelectRow select_rows[] = {
    {"S All", all<false>},
    {"A All (+Dirs)", all<true>},
    {"R Reverse", reverse},
    {"C Clear", clear},
    {"P Pack", hide<HideWhat::unselected>},
    {"H Hide", hide<HideWhat::selected>},
    {"D Different", different},
    {". Hide dirs", hide<HideWhat::dirs>},
    {", Hide dotfiles", hide<HideWhat::dotfiles>},
    {"= Mask add (+dirs)", by_mask<MaskOp::add_dirs>},
    {"+ Mask add (-dirs)", by_mask<MaskOp::add_files>},
    {"- Mask sub        ", by_mask<MaskOp::sub>},
    {"L Same...", same_menu},
    {"X EXtended select...", extended},
};

} // namespace

void global_select()
{
    const SelectRow *r = pick_row("Global Select", select_rows);
    if (!r || !r->run())
        return;
    update_totals();
    request_redraw();
}
