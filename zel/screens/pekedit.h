// The internal editor: the whole file in memory as lines, edited with
// single keys on the shared modal loop, searched, piped into and saved.
// The text model (reading, saving, display form) lives in pektext.
#pragma once

#include <string>

#include "clusters.h"
#include "dkstring.h"
#include "scroll.h"

struct PekEditorOptions;

class PekEditor {
public:
    explicit PekEditor(PekEditorOptions &options);
    ~PekEditor();
    PekEditor(const PekEditor &) = delete;
    PekEditor &operator=(const PekEditor &) = delete;

    // 0 when the file is in (a missing one as one empty line); nonzero when
    // it cannot be edited: why says what.
    int open(const char *name);
    // 0, or 1 when the user cancelled the question about unsaved changes.
    int close();
    // 1 saved, 0 failed (the status line says which).
    int save();
    // 0 go on (saved, discarded or nothing to save), 1 cancelled.
    int ask_save();
    // Edits until a key ends it: 3, 24, 27 or Alt+1 .. Alt+0.
    int run();

    // The key table's operations.
    void cursor_left();
    void cursor_right();
    void line_home();
    void line_end();
    void line_up();
    void line_down();
    void page_up();
    void page_down();
    void file_home();
    void file_end();
    void delete_char();
    void backspace();
    void new_line();
    void insert_char(int ch);
    // The bytes of text, none of them a line end, as insert_char would type
    // them one by one, in one change of the line.
    void insert_text(const std::string &text);
    void delete_line();
    void pipe_command();
    void find_prompt(int nocase);
    void find_next();
    void show_help();
    void toggle_auto_indent();
    void toggle_insert();
    void redraw_screen(); // Ctrl+L and a new terminal size
    // The mouse: the cursor to the cell clicked in the text area; the text
    // moved n lines on (back when negative), the cursor kept on the page.
    void click_at(int x, int y);
    void scroll_lines(int n);

    void draw_line(int n);
    // From row k (0-based) to the end, or -1 for the status line and cursor.
    void draw_page(int k);
    void status_text(const char *message);

    // The state the key table and the tests look at.
    PekEditorOptions &opt;
    String file_name;
    StringArray sc;
    ScrollRange sv{0, 0, 0, -1, 0, 0, 1};
    int col = 0;
    int left_col = 0;
    int modified = 0;
    int rows = 1;
    int cols = 1;
    int redraw = 0;
    int piping = 0;
    std::string why; // what open could not do

    const char *line(int n) const { return sc.get(n); }
    const char *cur_line() const { return sc.count() ? sc.get(sv.pos) : ""; }
    int text_index() const;

private:
    void apply_size();
    void sync_range();
    void keep_cursor_shown();
    void follow_typed(const char *line, int t, int n);
    void set_line(int n, const String &text);
    void ensure_line();
    void place_cursor();
    void show_status_line();
};

// The internal editor on the file (the status colour set to 14) until the
// user leaves it; false, with "Error loading file..." and the reason on the
// status lines, when the file cannot be edited.
bool pek_edit_file(const char *name);
