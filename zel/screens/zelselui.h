// The global-select command: its menus and prompts over the select engine
// of zelsel.
#pragma once

// The G key: the "Global Select" menu and the operation chosen in it.
void global_select();
