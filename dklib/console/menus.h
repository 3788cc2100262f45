// Modal choosers drawn over the screen: pick_box (a framed list with
// hotkeys), option_box (named options whose values cycle in place) and
// pick_screen (a full-screen list with a position counter). They never save
// what lies under them: the caller redraws its screen afterwards.
#pragma once

#include "clusters.h"

// Colours of a chooser and how it ended.
struct MenuLook {
    int normal = 0x70;  // ordinary lines and the bottom border
    int current = 0x2F; // the line under the cursor
    int title = 0x5F;
    int borders = 0;    // non-zero: frame characters
    int exit_key = 0;   // out: the key or hotkey character that ended it
    // in: one extra key that selects the current line (0: none);
    // out: -1 normal selection, -2 by the action key, 0 after Escape.
    int action_key = 0;
    int smooth = 0;     // pick_screen: 1 smooth window, 0 paged
};

extern MenuLook menu_look;

// One row of option_box. An array of them ends with key -1.
struct OptionItem {
    int key;           // hotkey character
    char label[64];    // "--..." makes a separator line
    int *value;        // index into names, changed in place
    const char **names; // value names, ended by nullptr
};

// Index of the chosen item, or -1 for Escape. hotkey_col < 0 disables
// hotkeys; otherwise the character at that column of every item is its
// hotkey. Items beginning with "--" are separators and never chosen.
int pick_box(int x, int y, const char *title, const StringArray &items, int hotkey_col,
             MenuLook &look);

// 1 when closed with Enter, 0 with Escape; value changes stay either way.
int option_box(int x, int y, const char *title, OptionItem *items, MenuLook &look);

// Index of the chosen item, -1 for Escape, -2 when the action key ended it.
int pick_screen(const char *title, const StringArray &items, MenuLook &look);
