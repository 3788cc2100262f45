// The file list screen: redraw state, status lines, menu wrappers, the
// columns shown and the order of the list.
#pragma once

class StringArray;
struct OptionItem;

// 0 nothing, 1 redraw the list screen, 2 the list screen and the info lines.
extern int redraw_request;
// Asks for at least that much redrawing (a larger request stands).
void request_redraw(int level = 1);
extern int info_redraw;

void status_line1(const char *text, int attr);
void status_line2(const char *text, int attr);
void status_line1_centered(const char *text, int attr);
void status_line2_centered(const char *text, int attr);
void status_error(int err); // "error: " + the text of the system error err on status line two

void invalidate_views();
// The area of the viewer or the editor: the whole screen with auto size, or
// when the stored one does not fit on the screen as it is now.
void fit_text_area(int &x1, int &y1, int &x2, int &y2, bool auto_size);
// The rows of a list screen (the file list, the tree): the column heads, then
// the list from the row below them.
constexpr int COLUMN_HEAD_ROW = 3;
constexpr int LIST_TOP_ROW = 4;
// Rows of the list on screen: screen rows - 7, at least 1.
int list_page_size();
// Makes the list screen follow the changes of the file list.
void list_screen_attach();
// The display row of the entry, con_max_x() wide, formatted when first
// asked and kept until the entry's drop_view(); valid until the next call.
const char *entry_view(class FileEntry *fi);

// Menus over the file list; the list screen is redrawn behind them.
int app_pick(int x, int y, const char *title, StringArray &items);
// The names of the time types and the tag marks, as the header and the rows
// show them and the toggles menu offers them; ended by nullptr.
extern const char *time_type_names[];
extern const char *tag_mark_names[];

int app_options(int x, int y, const char *title, OptionItem *items);
int app_pick_text(const char *title, const char *text, int y);
// Empties the rows list that app_pick_text fills.
void free_menu_scratch();

// ---------------------------------------------------------------- the list screen

// 0-based positions in the entry rows of the cursor tag mark (two
// characters) and of the selection mark; set by every column header.
extern int tag_col;
extern int sel_col;

void draw_screen();      // rows 1 .. screen rows - 4
void draw_entry(int n);  // the row of entry n, when it is on the page
void draw_info();        // the two info lines
void draw_counter();     // "%5d of %5d " on row 3
// Before each key of the loop: what redraw_request and info_redraw ask for,
// then the counter.
void redraw_pending();
// The backdrop of every menu, prompt and question (modal_set_backdrop): the
// list screen laid out again for the current screen size, the info lines
// and the status lines as they were last shown; the loop redraws all of it
// again once the keys are back.
void redraw_list_screen();
// The cursor range and the window onto the list for the current screen size.
void fit_list_to_screen();
// Ctrl+L and a new screen size: everything drawn again before the next key.
void refresh_screen();
// Ctrl+T: draws the list 1000 times and shows the draws per second.
void time_screen_draws();

// Cursor keys: single rows are redrawn while the page stays, otherwise
// redraw_request is set.
void cursor_up();
void cursor_down();
void page_up();
void page_down();
void cursor_home();
void cursor_end();
void cursor_random();    // "*"
void toggle_select();    // Space
// Flips the selection of entry n (on the list) and redraws its row.
void toggle_entry(int n);
// The entry on screen row y, or -1 where no entry is shown.
int entry_at_row(int y);
// The cursor to entry n, which is on the page.
void cursor_to_entry(int n);

// ---------------------------------------------------------------- columns and order

void toggle_column(int key);     // "0" .. "8"
void arrange_menu();             // A
void reorder_entry();            // "V Move Entry" of the Arrange menu
// sort_order and sort_direction set, and the list sorted by them.
void sort_by(char order, char direction);
// A click on the column head at column x: the list sorted by that column,
// ascending, or the other way round when it was sorted by it already.
void sort_by_column(int x);
