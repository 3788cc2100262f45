// File find as the user sees it: the "File find" menu, the prompts, the
// running log on the cleared screen, and the browser over the results with
// its jump to a hit and panelize.
#pragma once

// N (menu false) and Alt+N (menu true).
void file_find(bool menu);
// The browser over find_results; also the menu row "L Last find results".
void show_find_results();
// The next line of the running log: a hit's result line in cyan, the
// screen scrolling once the log reaches the bottom.
void find_log_hit(const char *line);
