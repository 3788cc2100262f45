// The key loop's wait for a key, during which the list follows the changes
// others make to the work path (AutoRefresh).
#pragma once

#include "zelwatch.h"

// The pace of the loop's re-reads (a test starts it afresh).
extern RefreshPace live_pace;

// The next key of the key loop. Meanwhile a change seen in the work path
// reads the list again (at the pace of refresh_wait) and redraws it once;
// a work path removed from outside takes the loop to its nearest existing
// parent. Menus, prompts and views read their keys themselves, so what
// happens while one is open is applied when the loop waits again.
int live_read_key();
