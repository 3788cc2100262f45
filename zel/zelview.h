// The file list screen: redraw state, status lines, menu wrappers.
#pragma once

class StringArray;
struct OptionItem;

// 0 nothing, 1 redraw the list screen, 2 the list screen and the info lines.
extern int redraw_request;
extern int info_redraw;

void status_line1(const char *text, int attr);
void status_line2(const char *text, int attr);
void status_line1_centered(const char *text, int attr);
void status_line2_centered(const char *text, int attr);
void status_error();   // "error: " + the last system error on status line two

void invalidate_views();
void clamp_cursor();

// Menus over the file list; the list screen is redrawn behind them.
int app_pick(int x, int y, const char *title, StringArray &items);
int app_options(int x, int y, const char *title, OptionItem *items);
int app_pick_text(const char *title, const char *text, int y);
// Empties the rows list that app_pick_text fills.
void free_menu_scratch();
