#include "pekedit.h"

#include "console.h"
#include "dkstring.h"
#include "fatal.h"
#include "inputline.h"
#include "keytable.h"
#include "modal.h"
#include "pektext.h"
#include "platform.h"
#include "regexp.h"
#include "textcells.h"
#include "zelcolors.h"
#include "zelopt.h"
#include "zelview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *const help_text[] = {
    "+-----------------------------------------------------------------------------+",
    "| PekEditor v3.00                                                             |",
    "| ^ is Ctrl+key, @ is Alt+key, # is Shift+key                                 |",
    "|                                                                             |",
    "| Up_Arrow    or ^P -- one line up           ESC  -- request exit             |",
    "| Down_Arrow  or ^N -- one line down                 (will prompt for save)   |",
    "| Left_Arrow  or ^B -- one char left         ^W   -- pipe cmd input as text   |",
    "| Right_Arrow or ^F -- one char right          @F -- find string (no case)    |",
    "| Page_Up     or ^U -- one page up             @S -- find next (with case)    |",
    "| Page_Down   or ^V -- one page down           @G -- find next                |",
    "| Home        or ^A -- goto beg. of line       F3 -- find next                |",
    "| End         or ^E -- goto end  of line       ^L -- redraw screen            |",
    "| Del         or ^D -- del. char under cursor  ~pattern is regexp search      |",
    "| Backspace   or ^H -- del. char to the left   \\pattern is normal search      |",
    "| ^K^U              -- goto beg. of file        pattern is same as \\pattern   |",
    "| ^K^V              -- goto end  of file                                      |",
    "| ^Y                -- delete current line   ^T   -- toggle auto indent       |",
    "| F1 or @H          -- this help screen      ^C   -- quit without save NOW!   |",
    "| F2 or ^K^D or ^S  -- save file             ^X   -- Save All and Quit Now    |",
    "|                                                                             |",
    "| No UNDO! If you make a mistake -- quit the file without saving it!          |",
    "+-----------------------------------------------------------------------------+",
};

// Writes a row of the area. A character in the screen's last cell would
// scroll the screen, so a row that reaches it leaves that cell blank.
void put_row(int x, int y, String &text, int attr)
{
    bool corner = y >= con_max_y() && x + text.length() - 1 >= con_max_x();
    if (corner)
        text.truncate(con_max_x() - x);
    con_put_at(x, y, text.c_text(), attr);
    if (corner)
        con_clear_eol(attr);
}

int leading_indent(const char *line, int tabsize)
{
    int n = 0;
    for (; *line == ' ' || *line == '\t'; line++)
        n += *line == ' ' ? 1 : tabsize;
    return n;
}

bool is_continuation_byte(int ch)
{
    return (ch & 0xC0) == 0x80;
}

// The commands answer 0 to stay, else the key code that ends the editor.
using PekCommand = int (*)(PekEditor &ed, int key);
using PekRow = KeyRowOf<PekCommand>;

template <void (PekEditor::*F)()> int act(PekEditor &ed, int)
{
    (ed.*F)();
    return 0;
}

template <int NOCASE> int find(PekEditor &ed, int)
{
    ed.find_prompt(NOCASE);
    return 0;
}

int quit_now(PekEditor &ed, int)
{
    ed.modified = 0;
    return KC_CTRL_C;
}

int save_and_quit(PekEditor &ed, int)
{
    ed.save();
    return KC_CTRL_X;
}

int request_exit(PekEditor &ed, int)
{
    return ed.ask_save() ? 0 : KC_ESC;
}

int end_with_key(PekEditor &, int key)
{
    return key;
}

int save_key(PekEditor &ed, int)
{
    ed.save();
    return 0;
}

int type_key(PekEditor &ed, int key)
{
    // Ordinary keys arrive as signed bytes; extended keys mean nothing here.
    if (key >= -128 && key < 256 && key != 0)
        ed.insert_char(key & 0xFF);
    return 0;
}

int prefix_key(PekEditor &ed, int key);

int click_key(PekEditor &ed, int key)
{
    MouseEvent e = mouse_event(key);
    ed.click_at(e.x, e.y);
    return 0;
}

template <int Lines> int wheel_key(PekEditor &ed, int)
{
    ed.scroll_lines(Lines);
    return 0;
}

const PekRow editor_keys[] = {
    {KC_CTRL_C, KC_CTRL_C, quit_now},
    {KC_CTRL_X, KC_CTRL_X, save_and_quit},
    {KC_ESC, KC_ESC, request_exit},
    {KC_CTRL_K, KC_CTRL_K, prefix_key},
    {KC_HOME, KC_HOME, act<&PekEditor::line_home>},
    {KC_CTRL_A, KC_CTRL_A, act<&PekEditor::line_home>},
    {KC_END, KC_END, act<&PekEditor::line_end>},
    {KC_CTRL_E, KC_CTRL_E, act<&PekEditor::line_end>},
    {KC_LEFT, KC_LEFT, act<&PekEditor::cursor_left>},
    {KC_CTRL_B, KC_CTRL_B, act<&PekEditor::cursor_left>},
    {KC_RIGHT, KC_RIGHT, act<&PekEditor::cursor_right>},
    {KC_CTRL_F, KC_CTRL_F, act<&PekEditor::cursor_right>},
    {KC_UP, KC_UP, act<&PekEditor::line_up>},
    {KC_CTRL_P, KC_CTRL_P, act<&PekEditor::line_up>},
    {KC_DOWN, KC_DOWN, act<&PekEditor::line_down>},
    {KC_CTRL_N, KC_CTRL_N, act<&PekEditor::line_down>},
    {KC_PGUP, KC_PGUP, act<&PekEditor::page_up>},
    {KC_CTRL_U, KC_CTRL_U, act<&PekEditor::page_up>},
    {KC_PGDN, KC_PGDN, act<&PekEditor::page_down>},
    {KC_CTRL_V, KC_CTRL_V, act<&PekEditor::page_down>},
    {KC_DEL, KC_DEL, act<&PekEditor::delete_char>},
    {KC_CTRL_D, KC_CTRL_D, act<&PekEditor::delete_char>},
    {KC_BACKSPACE, KC_BACKSPACE, act<&PekEditor::backspace>},
    {KC_ENTER, KC_ENTER, act<&PekEditor::new_line>},
    {KC_CTRL_J, KC_CTRL_J, act<&PekEditor::new_line>},
    {KC_CTRL_Y, KC_CTRL_Y, act<&PekEditor::delete_line>},
    {KC_F2, KC_F2, save_key},
    {KC_CTRL_S, KC_CTRL_S, save_key},
    {KC_CTRL_T, KC_CTRL_T, act<&PekEditor::toggle_auto_indent>},
    {KC_CTRL_W, KC_CTRL_W, act<&PekEditor::pipe_command>},
    {KC_INS, KC_INS, act<&PekEditor::toggle_insert>},
    {KC_ALT_F, KC_ALT_F, find<1>},
    {KC_ALT_S, KC_ALT_S, find<0>},
    {KC_ALT_G, KC_ALT_G, act<&PekEditor::find_next>},
    {KC_F3, KC_F3, act<&PekEditor::find_next>},
    {KC_F1, KC_F1, act<&PekEditor::show_help>},
    {KC_ALT_H, KC_ALT_H, act<&PekEditor::show_help>},
    {KC_CTRL_L, KC_CTRL_L, act<&PekEditor::redraw_screen>},
    {KC_ALT_1, KC_ALT_0, end_with_key},
    {mouse_first(MOUSE_LEFT), mouse_last(MOUSE_LEFT), click_key},
    {mouse_first(MOUSE_DOUBLE), mouse_last(MOUSE_DOUBLE), click_key},
    {mouse_first(MOUSE_WHEEL_UP), mouse_last(MOUSE_WHEEL_UP), wheel_key<-MOUSE_WHEEL_ROWS>},
    {mouse_first(MOUSE_WHEEL_DOWN), mouse_last(MOUSE_WHEEL_DOWN), wheel_key<MOUSE_WHEEL_ROWS>},
};

int quit_asked(PekEditor &, int)
{
    return KC_ESC;
}

// The second key after Ctrl+K; the keys that would end the editor or start
// another prefix are typed as characters there.
const PekRow prefix_keys[] = {
    {KC_CTRL_D, KC_CTRL_D, save_key},
    {KC_CTRL_U, KC_CTRL_U, act<&PekEditor::file_home>},
    {KC_CTRL_V, KC_CTRL_V, act<&PekEditor::file_end>},
    {KC_ESC, KC_ESC, quit_asked},
    {KC_CTRL_C, KC_CTRL_C, type_key},
    {KC_CTRL_X, KC_CTRL_X, type_key},
    {KC_CTRL_K, KC_CTRL_K, type_key},
};

int dispatch(PekEditor &ed, int key)
{
    const PekRow *row = find_key_row(editor_keys, key);
    return row ? row->command(ed, key) : type_key(ed, key);
}

int prefix_key(PekEditor &ed, int)
{
    con_put_at(ed.opt.x1 + ed.col - ed.left_col, ed.opt.y1 + ed.sv.pos - ed.sv.page, "^K", ed.opt.cs);
    int second = modal_read_key();
    ed.draw_line(ed.sv.pos);
    ed.draw_page(-1);
    const PekRow *row = find_key_row(prefix_keys, second);
    return row ? row->command(ed, second) : dispatch(ed, second);
}

// The editor on the modal loop: after each key the whole page, or only the
// status line and the cursor, as the key's effect asks.
struct EditorScreen : ModalScreen {
    PekEditor &ed;
    int result = 0;
    int pending = 0; // -1 status line and cursor, 1 the page, 0 nothing

    explicit EditorScreen(PekEditor &e) : ed(e) {}
    void draw() override
    {
        if (pending)
            ed.draw_page(pending > 0 ? 0 : -1);
        pending = 0;
    }
    void relayout() override
    {
        ed.redraw_screen();
        ed.redraw = 0;
        pending = 1;
    }
    bool key(int k) override
    {
        int top = ed.sv.page, left = ed.left_col, mode = ed.opt.insert_mode;
        int pos = ed.sv.pos, col = ed.col;
        result = dispatch(ed, k);
        if (ed.redraw || top != ed.sv.page || left != ed.left_col || mode != ed.opt.insert_mode)
            pending = 1;
        else if (pos != ed.sv.pos || col != ed.col)
            pending = -1;
        ed.redraw = 0;
        return result != 0;
    }
};

const char ask_text[] = "File is modified! Press: <S> Save, <Q> Quit, <ESC> Cancel";

// One key for the question; after a new terminal size the page and the
// question are drawn again.
struct QuestionKey : ModalScreen {
    PekEditor &ed;
    int got = 0;
    bool resized = false;

    explicit QuestionKey(PekEditor &e) : ed(e) {}
    void relayout() override
    {
        ed.redraw_screen();
        resized = true;
    }
    void draw() override
    {
        if (!resized)
            return;
        resized = false;
        ed.draw_page(0);
        ed.status_text(ask_text);
    }
    bool key(int k) override
    {
        got = k;
        return true;
    }
};

} // namespace

PekEditor::PekEditor(PekEditorOptions &options) : opt(options)
{
    DK_ASSERT_TEXT(opt.tabsize > 0, "opt->tabsize > 0");
    apply_size();
    sync_range();
}

PekEditor::~PekEditor() = default;

// An area that does not lie on the screen (the stored one is -1 until the
// first whole-screen run) means the whole screen as well.
void PekEditor::apply_size()
{
    fit_text_area(opt.x1, opt.y1, opt.x2, opt.y2, opt.auto_size != 0);
    rows = opt.y2 - opt.y1 + 1 - (opt.status ? 1 : 0);
    cols = opt.x2 - opt.x1 + 1;
    if (rows < 1)
        rows = 1;
    if (cols < 1)
        cols = 1;
    sv.page_size = rows;
}

// The cursor range follows the lines; an empty text keeps the cursor on 0.
void PekEditor::sync_range()
{
    sv.min = 0;
    sv.max = sc.count() - 1;
    if (sv.pos > sv.max)
        sv.pos = sv.max;
    if (sv.pos < 0)
        sv.pos = 0;
    if (sv.page > sv.pos)
        sv.page = sv.pos;
    if (sv.pos > sv.page + rows - 1)
        sv.page = sv.pos - rows + 1;
    if (sv.page < 0)
        sv.page = 0;
}

int PekEditor::text_index() const
{
    return pek_text_index(cur_line(), opt.tabsize, col);
}

void PekEditor::set_line(int n, const String &text)
{
    sc.set(n, text.c_text());
}

void PekEditor::ensure_line()
{
    if (sc.count() == 0) {
        sc.append("");
        sync_range();
    }
}

// A cursor that left the page sideways puts its column in the middle.
void PekEditor::keep_cursor_shown()
{
    if (col >= left_col && col - left_col + 1 <= cols)
        return;
    left_col = col - cols / 2;
    if (left_col < 0)
        left_col = 0;
    redraw = 1;
}

int PekEditor::open(const char *name)
{
    close();
    sc.destroy_all();
    file_name.assign(name);
    PekLoad got = pek_load_text(name, opt.max_line, sc, why);
    if (got == PekLoad::failed) {
        file_name.assign("");
        sync_range();
        return 1;
    }
    if (got == PekLoad::missing)
        sc.append("");
    sv.pos = sv.page = 0;
    sync_range();
    col = left_col = modified = 0;
    return 0;
}

int PekEditor::close()
{
    if (modified && ask_save())
        return 1;
    file_name.assign("");
    sc.destroy_all();
    sv.pos = sv.page = 0;
    sync_range();
    col = left_col = 0;
    con_cursor_hide();
    return 0;
}

int PekEditor::save()
{
    // The text kept in the editor is what was saved: trailing blanks go
    // from the lines that have them (the others stay as they are).
    String l;
    for (int i = 0; i < sc.count(); i++) {
        l.assign(sc.get(i));
        int before = l.length();
        pek_trim_line(l);
        if (l.length() != before)
            set_line(i, l);
    }
    int err = pek_save_text(file_name.c_text(), sc);
    if (err) {
        String msg = String("Cannot save file! ") + file_name + " (" + plat_error_text(err) + ")";
        status_text(msg.c_text());
        return 0;
    }
    modified = 0;
    status_text("File saved ok");
    return 1;
}

int PekEditor::ask_save()
{
    if (!modified)
        return 0;
    con_bell();
    status_text(ask_text);
    con_cursor_hide();
    int answer = -1;
    while (answer < 0) {
        QuestionKey question(*this);
        run_modal(question);
        int k = question.got;
        char echo[32];
        std::snprintf(echo, sizeof echo, "%d %d", modified, k);
        status_text(echo);
        if (k == 'S' || k == 's') {
            if (save())
                answer = 0;
        } else if (k == 'Q' || k == 'q') {
            modified = 0;
            answer = 0;
        } else if (k == KC_ESC) {
            answer = 1;
        }
    }
    con_cursor_show();
    return answer;
}

int PekEditor::run()
{
    con_cursor_show();
    sv.smooth = 1;
    EditorScreen screen(*this);
    screen.pending = 1;
    run_modal(screen);
    return screen.result;
}

// ---------------------------------------------------------------- drawing

void PekEditor::draw_line(int n)
{
    DK_ASSERT(sv.max == sc.count() - 1);
    int y = opt.y1 + n - sv.page;
    if (y < opt.y1 || y >= opt.y1 + rows)
        return;
    String out;
    int used = 0;
    if (n >= sc.count()) {
        out.assign("~");
        used = 1;
    } else {
        const char *text = sc.get(n);
        std::vector<PekColumn> form = pek_display_form(text, opt.tabsize);
        for (int c = left_col; c < int(form.size()) && used < cols; c++, used++) {
            if (form[c].mark != ' ')
                out.append_char(' ');
            else
                text_append_one_row(out, text + form[c].index, form[c].bytes);
        }
    }
    for (; used < cols; used++)
        out.append_char(' ');
    put_row(opt.x1, y, out, opt.cn);
}

void PekEditor::show_status_line()
{
    if (!opt.status)
        return;
    int max = sv.max, pos = sv.pos;
    int pct = max == 0 ? pos * 100 : 100 * pos / max;
    String s;
    s.format("PekEditor v3.00 | %s | %3d%% | Line:%5d of%5d |%4d+ %s | F1 or Alt+H help",
             modified ? "MOD!" : "----", pct, pos + 1, max + 1, col + 1,
             opt.insert_mode ? "INS" : "ovr");
    status_text(s.c_text());
}

void PekEditor::place_cursor()
{
    con_goto(opt.x1 + col - left_col, opt.y1 + sv.pos - sv.page);
}

void PekEditor::draw_page(int k)
{
    if (piping)
        return;
    if (k >= 0) {
        con_cursor_hide();
        for (int r = k; r < rows; r++)
            draw_line(sv.page + r);
        con_cursor_show();
    }
    show_status_line();
    place_cursor();
}

// The row is "| " and the message, cut or filled to cols - 2 characters,
// then "|"; the area's last cell stays blank in the status colour.
void PekEditor::status_text(const char *message)
{
    if (piping)
        return;
    String row = String("| ") + text_one_row(message);
    int width = cols - 2 < 0 ? 0 : cols - 2;
    if (row.length() > width)
        row.truncate(width);
    row.pad(-width);
    row.append_char('|');
    row.append_char(' ');
    put_row(opt.x1, opt.y2, row, opt.cs);
    place_cursor();
}

void PekEditor::redraw_screen()
{
    apply_size();
    sync_range();
    keep_cursor_shown();
    con_clear();
    redraw = 1;
}

// ---------------------------------------------------------------- cursor moves

void PekEditor::cursor_left()
{
    if (col == 0)
        return;
    col--;
    while (col > 0 && pek_inside_tab(cur_line(), opt.tabsize, col))
        col--;
    if (col < left_col)
        left_col = col;
}

void PekEditor::cursor_right()
{
    col++;
    while (pek_inside_tab(cur_line(), opt.tabsize, col))
        col++;
    if (col - left_col + 1 > cols)
        left_col = col - cols + 1;
}

void PekEditor::click_at(int x, int y)
{
    int row = y - opt.y1;
    if (row < 0 || row >= rows || x < opt.x1 || x > opt.x2 || sc.count() == 0)
        return;
    // Below the last line: on the last line.
    sv.pos = std::min(sv.page + row, sv.max);
    col = left_col + x - opt.x1;
    while (col > 0 && pek_inside_tab(cur_line(), opt.tabsize, col))
        col--;
    sync_range();
}

void PekEditor::scroll_lines(int n)
{
    if (sc.count() == 0)
        return;
    int last_top = std::max(0, sv.max - rows + 1);
    sv.page = std::clamp(sv.page + n, 0, last_top);
    sv.pos = std::clamp(sv.pos, sv.page, std::min(sv.page + rows - 1, sv.max));
}

void PekEditor::line_home()
{
    col = left_col = 0;
}

void PekEditor::line_end()
{
    if (sc.count()) {
        String l(cur_line());
        pek_trim_line(l);
        set_line(sv.pos, l);
    }
    col = pek_display_width(cur_line(), opt.tabsize);
    keep_cursor_shown();
}

void PekEditor::line_up()
{
    sv.up();
    sync_range();
}

void PekEditor::line_down()
{
    sv.down();
    sync_range();
}

void PekEditor::page_up()
{
    sv.page_up();
    sync_range();
}

void PekEditor::page_down()
{
    sv.page_down();
    sync_range();
}

void PekEditor::file_home()
{
    sv.home();
    sync_range();
}

void PekEditor::file_end()
{
    sv.end();
    sync_range();
}

// ---------------------------------------------------------------- changing text

void PekEditor::insert_char(int ch)
{
    if (ch == '\r' || ch == '\n') {
        new_line();
        return;
    }
    ensure_line();
    int t = text_index();
    String l(cur_line());
    if (!opt.insert_mode && t < l.length() && !is_continuation_byte(ch))
        l.erase(t, 1);
    if (l.length() < t)
        l.pad(-t);
    l.insert_char(t, char(ch));
    set_line(sv.pos, l);
    modified = 1;
    // The column after the new character: a tab spans its columns, and the
    // further bytes of a UTF-8 character join the column of the first.
    col = pek_column_of(l.c_text(), opt.tabsize, t + 1);
    keep_cursor_shown();
    redraw = 1;
}

// The bytes of text (no line ends among them) typed in one change of the
// line: in overwrite mode each byte that starts a character takes the place
// of one after the cursor, as insert_char would do byte by byte.
void PekEditor::insert_text(const std::string &text)
{
    if (text.empty())
        return;
    ensure_line();
    int t = text_index();
    String l(cur_line());
    if (!opt.insert_mode && t < l.length()) {
        int starts = 0;
        for (char c : text)
            starts += !is_continuation_byte(c);
        l.erase(t, std::min(starts, l.length() - t));
    }
    if (l.length() < t)
        l.pad(-t);
    l.insert(t, text.c_str());
    set_line(sv.pos, l);
    modified = 1;
    follow_typed(l.c_text(), t, int(text.size()));
    redraw = 1;
}

// The cursor after each of the n bytes typed at text index t of line, as
// insert_char leaves it: its column, and the page moved sideways whenever
// the cursor left it. One pass over the line's display form.
void PekEditor::follow_typed(const char *line, int t, int n)
{
    std::vector<PekColumn> form = pek_display_form(line, opt.tabsize);
    int len = int(std::strlen(line));
    size_t c = 0;
    for (int idx = t + 1; idx <= t + n; idx++) {
        while (c < form.size() && (form[c].index < idx || form[c].mark == '+'))
            c++;
        col = c < form.size() ? int(c) : int(form.size()) + idx - len;
        keep_cursor_shown();
    }
}

void PekEditor::new_line()
{
    ensure_line();
    int t = text_index();
    String l(cur_line());
    String rest;
    if (t < l.length()) {
        rest.assign(l.c_text() + t);
        l.truncate(t);
    }
    set_line(sv.pos, l);
    sc.insert(sv.pos + 1, rest.c_text());
    sync_range();
    line_down();
    col = 0;
    if (opt.auto_indent) {
        int n = leading_indent(l.c_text(), opt.tabsize);
        String indent;
        indent.pad(-n);
        rest.insert(0, indent.c_text());
        set_line(sv.pos, rest);
        col = n;
    }
    modified = 1;
    keep_cursor_shown();
    redraw = 1;
}

void PekEditor::delete_char()
{
    if (sc.count() == 0)
        return;
    int t = text_index();
    String l(cur_line());
    if (t < l.length()) {
        std::vector<PekColumn> form = pek_display_form(l.c_text(), opt.tabsize);
        int bytes = 1;
        for (const PekColumn &c : form)
            if (c.index == t)
                bytes = c.bytes;
        l.erase(t, bytes);
        set_line(sv.pos, l);
        modified = 1;
        draw_line(sv.pos);
        return;
    }
    if (sv.pos >= sc.count() - 1)
        return;
    l.pad(-t);
    l.append(sc.get(sv.pos + 1));
    set_line(sv.pos, l);
    sc.destroy(sv.pos + 1);
    sync_range();
    modified = 1;
    redraw = 1;
}

void PekEditor::backspace()
{
    int t = text_index();
    if (sc.count() == 0 || t > int(std::strlen(cur_line()))) {
        cursor_left();
        return;
    }
    if (t > 0) {
        cursor_left();
        delete_char();
        return;
    }
    if (sv.pos == 0)
        return;
    line_up();
    line_end();
    delete_char();
}

void PekEditor::delete_line()
{
    if (sc.count() == 0)
        return;
    if (sv.pos == sc.count() - 1) {
        if (*cur_line() == '\0')
            return;
        sc.set(sv.pos, "");
    } else {
        sc.destroy(sv.pos);
    }
    sync_range();
    modified = 1;
    redraw = 1;
}

void PekEditor::toggle_auto_indent()
{
    opt.auto_indent = !opt.auto_indent;
    status_text(opt.auto_indent ? "AutoIndent ON" : "AutoIndent OFF");
}

void PekEditor::toggle_insert()
{
    opt.insert_mode = !opt.insert_mode;
}

// ---------------------------------------------------------------- prompts

namespace {

PekEditor *prompt_editor = nullptr;
const char *prompt_label = nullptr;

// After a new terminal size the page is drawn again beneath the field; the
// label goes back in front of it.
void prompt_key(int key, String &, int &)
{
    if (key != KC_RESIZE || !prompt_editor)
        return;
    String row = String("| ") + prompt_label;
    con_put_at(prompt_editor->opt.x1, prompt_editor->opt.y2, row.c_text(), prompt_editor->opt.cs);
}

// The prompt on the status row with its field after it; false on Escape.
bool status_prompt(PekEditor &ed, const char *label, char *value, int limit)
{
    ed.status_text(label);
    int len = int(std::strlen(label));
    int width = ed.opt.x2 - 6 - len;
    if (width < 1)
        width = 1;
    String text(value);
    prompt_editor = &ed;
    prompt_label = label;
    // A whole-screen editor keeps its field on the last row of any size.
    int y = ed.opt.auto_size ? -1 : ed.opt.y2;
    int answer = edit_line(ed.opt.x1 + 2 + len, y, width, width, text, prompt_key);
    prompt_editor = nullptr;
    if (!answer) {
        ed.redraw = 1;
        return false;
    }
    std::snprintf(value, size_t(limit) + 1, "%s", text.c_text());
    return true;
}

// Output of a piped command on its way into the text: the bytes of the
// line being read wait here until its end, so that each line is changed
// once (a line changed at every byte costs its length at every byte).
struct PipeInput {
    std::string run;
    char last = 0;
};

void feed_output(PekEditor &ed, PipeInput &in, const char *bytes, int n)
{
    for (int i = 0; i < n; i++) {
        char c = bytes[i];
        // A CR LF pair ends one line, not two.
        bool pair = c == '\n' && in.last == '\r';
        in.last = c;
        if (c == 0 || pair)
            continue;
        if (c != '\r' && c != '\n') {
            in.run += c;
            continue;
        }
        ed.insert_text(in.run);
        in.run.clear();
        ed.new_line();
    }
}

// True when Escape was typed. Other keys are kept for the editor to read
// after the pipe; a new terminal size is laid out at once; a termination
// signal is acted on here, as at a key wait.
bool escape_typed()
{
    if (ConInterruptHook signal_check = con_interrupt_hook())
        signal_check();
    for (int k; (k = con_poll_key()) != -1;) {
        if (k == KC_ESC)
            return true;
        if (k == KC_RESIZE)
            modal_resized();
        else
            con_keep_key(k);
    }
    return false;
}

// The command's output into the text until its end or Escape; true when
// Escape stopped it (the text read so far stays). got: any byte came.
bool read_pipe(PekEditor &ed, FILE *out, bool &got)
{
    PipeInput in;
    std::vector<char> buf(65536);
    bool stopped = false;
    for (;;) {
        int n;
        int err = plat_read_wait(fileno(out), buf.data(), int(buf.size()), 100, n);
        if (err == 0 && n > 0) {
            got = true;
            feed_output(ed, in, buf.data(), n);
        } else if (err != PLAT_NOT_READY) {
            break;
        }
        if ((stopped = escape_typed()))
            break;
    }
    ed.insert_text(in.run);
    return stopped;
}

} // namespace

void PekEditor::pipe_command()
{
    if (!status_prompt(*this, "Command to pipe in: ", opt.pipe_cmd, 127))
        return;
    // Its input is empty (it must not read the terminal), its error output
    // gone (it would write over the screen).
    const char *const argv[] = {"/bin/sh", "-c", opt.pipe_cmd, nullptr};
    FILE *p;
    if (plat_open_reader(argv, p) != 0) {
        status_text((String("Command execution failed... ") + opt.pipe_cmd).c_text());
        return;
    }
    piping = 1;
    bool got = false;
    bool stopped = read_pipe(*this, p, got);
    piping = 0;
    int status = stopped ? plat_stop_reader(p) : plat_close_reader(p);
    redraw = 1;
    if (!got && status == 127) {
        // The shell found no such command: the page is drawn now, so that
        // the message stays.
        redraw = 0;
        draw_page(0);
        status_text((String("Command execution failed... ") + opt.pipe_cmd).c_text());
    }
}

void PekEditor::find_prompt(int nocase)
{
    String label;
    label.format("Find %s: ", nocase ? "(no case)" : "(case sense)");
    if (!status_prompt(*this, label.c_text(), opt.pattern, 128))
        return;
    if (nocase)
        text_upper(opt.pattern);
    opt.nocase = nocase;
    find_next();
}

namespace {

// Where the pattern starts in text, or -1: "~" starts a regular expression,
// a backslash a plain text that may itself begin with "~".
int match_at(const char *pattern, Regexp *re, const char *text)
{
    if (re)
        return regex_exec(re, text) ? int(re->startp[0] - text) : -1;
    const char *plain = pattern[0] == '\\' ? pattern + 1 : pattern;
    const char *hit = std::strstr(text, plain);
    return hit ? int(hit - text) : -1;
}

} // namespace

void PekEditor::find_next()
{
    if (!opt.pattern[0]) {
        status_text("No pattern");
        return;
    }
    Regexp *re = nullptr;
    if (opt.pattern[0] == '~' && !(re = regex_compile(opt.pattern + 1)))
        return;
    int found = -1, at = -1;
    for (int n = sv.pos + 1; n < sc.count() && found < 0; n++) {
        std::string l = sc.get(n);
        if (opt.nocase)
            text_upper(l.data());
        if ((at = match_at(opt.pattern, re, l.c_str())) >= 0)
            found = n;
    }
    std::free(re);
    if (found < 0) {
        status_text("Pattern not found");
        return;
    }
    if (found > sv.page + rows - 1)
        sv.go(found);
    sv.pos = found;
    sync_range();
    col = pek_column_of(sc.get(found), opt.tabsize, at);
    keep_cursor_shown();
    redraw = 1;
}

void PekEditor::show_help()
{
    for (int i = 0; i < int(sizeof help_text / sizeof help_text[0]); i++)
        con_put_at(1, 1 + i, help_text[i], opt.cn);
    modal_read_key();
    redraw = 1;
}

bool pek_edit_file(const char *name)
{
    opt.editor_opts.cs = PEK_STATUS_ATTR;
    PekEditor ed(opt.editor_opts);
    if (ed.open(name)) {
        status_line1("Error loading file...", STATUS_ATTR);
        status_line2((String(name) + ": " + ed.why.c_str()).c_text(), STATUS_ATTR);
        return false;
    }
    do
        ed.run();
    while (ed.ask_save());
    ed.close();
    return true;
}
