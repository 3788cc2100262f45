// The help list of the keys of the file list (H).
#include "zelhelp.h"

#include "clusters.h"
#include "zelcolors.h"
#include "zelstate.h"
#include "zelview.h"

// Shows a fixed table of text rows as a scrolling menu and throws the choice away. On each call
// help_screen copies the table into a fresh StringArray, hands it to app_pick, then clears its
// banner and requests a redraw. Nothing here ties a row to the key it describes, so a changed
// binding needs its row edited by hand, while rows can be added or moved freely because no index
// is kept. Adjacent literals join: if ZEL_SYSCONFDIR were "/etc", its row would read "3.
// /etc/zel.cfg"; likewise a forgotten comma silently merges two rows into one.
static const char *const help_lines[] = {
    "*keypad -- Navigation keys",
    "ENTER   -- Enter into directory/View file ( `+' and `=' too )",
    "BACKSPC -- Chdir to prent directory ( `-' and ^H too )",
    "TAB     -- Edit entry: filename, atrrib's/mode, owner, group",
    "R.Arrow -- Rename current file ",
    "SPACE   -- Select/deselect current list item",
    "ESC+ESC -- exit menu",
    "1       -- Toggle `mode'  field on/off ",
    "2       -- Toggle `owner' field on/off ",
    "3       -- Toggle `group' field on/off ",
    "4       -- Toggle `time'  field on/off ",
    "5       -- Toggle `size'  field on/off ",
    "6       -- Toggle `type'  field on/off ",
    "7       -- Toggle `time type' field change/modify/access time ",
    "8       -- Turn on all fields",
    "0       -- Toggle long name view ( show only type and file name )",
    "~       -- Change current dir to HOME directory",
    "A       -- Arrange/Sort file list",
    "B       -- Browse/View selected/current file",
    "Alt+B   -- Browse/View current file w/o filters",
    "C       -- Copy selected/current file(s)",
    "D       -- Change directory",
    "Ctrl+D  -- Directory tree ",
    "Alt+D   -- Chdir history ",
    "E       -- Erase/remove selected/current file(s)!",
    "DEL     -- Move selected/current file(s) to the trash",
    "Alt+T   -- Trash view: R restore, E erase for good, X empty",
    "Alt+U   -- Undo the newest rename, move, trash or make directory",
    "F       -- Change file masks (space-delimited)       ",
    "Ctrl+F  -- reset file mask to `*'",
    "G       -- Global select/deselect",
    "H       -- This help text",
    "Q       -- exit here ( to the current directory)",
    "R       -- reload directory/refresh file list",
    "Ctrl+R  -- recursive reload... ",
    "Alt+R   -- reload/tree menu",
    "J       -- jump to mountpoint",
    "L       -- symlink selected/currnet file(s) into new directory",
    "Ctrl+L  -- refresh/redraw entire screen",
    "M       -- move selected/current file(s)",
    "N       -- file find",
    "Alt+N   -- file find menu",
    "O       -- options/toggles menu",
    "P       -- file clipboard menu",
    "Ctrl+C  -- copy files to clipboard",
    "Ctrl+X  -- cut  files to clipboard",
    "Ctrl+V  -- paste (copy) files from clipboard to current directory",
    "T       -- tools menu",
    "U       -- UserMenu (user external commands bound to menu instead of key)  ",
    "W       -- Bulk rename selected/current file(s) in the editor",
    "X       -- exit to old/startup directory ",
    "Alt+X   -- exit to old/startup directory ",
    "Z       -- calculate directories sizes menu",
    "Ctrl+Z  -- show size of the current (under the cursor >>) directory",
    "Alt+Z   -- show all directories sizes ( or Alt+Z )",
    "V       -- Edit zel.cfg file",
    "!       -- Shell (also available with '?')",
    "/       -- Command line",
    "Mouse   -- click: cursor to the entry, double click: open it (as ENTER)",
    "           right click: select/deselect, wheel: 3 rows up/down",
    "           click on a column head: sort by it (again: the other way)",
    "           in menus a click chooses the row, one outside the box: ESC",
    "Mouse=off in zel.cfg -- leave the mouse to the terminal (text selection)",
    "zel uses these (one of) these config files:",
    "        1. $HOME/$RC_PREFIX/zel/zel.cfg (with RC_PREFIX set)",
    "        2. $HOME/_zel/zel.cfg",
    // The installed place of the shared file is joined to the row's text.
    "        3. " ZEL_SYSCONFDIR "/zel.cfg", // NOLINT(bugprone-suspicious-missing-comma)
    "        4. /etc/zel.cfg",
    "        5. /usr/local/etc/zel.cfg",
    "        6. /usr/local/zel.cfg",
    "AutoRefresh=off in zel.cfg: no live refresh of the list",
    "zel.cfg: ModeColumn=unix -- the mode column as ls -l shows it",
    "",
};

// Runs from banner to redraw request in one pass, with no early return, so the clean-up at the end
// happens however the menu is left.
void help_screen()
{
    // Set before the menu opens, because app_pick returns only when the user is done and the
    // banner has to stand above the list meanwhile.
    status_line1_centered(BANNER, STATUS_ATTR);
    // The table has 73 rows, more than the 64 given here, so the full text depends on append going
    // on past that number.
    StringArray lines(64, 16);
    // The loop takes its bounds from the array itself, so there is no count or end marker to
    // maintain; the final empty string is an ordinary blank row.
    for (const char *line : help_lines)
        lines.append(line);
    // The result is ignored: choosing a row and escaping both simply close the help.
    app_pick(1, 4, "ZEL Help ( PageUp/PageDown to scroll )", lines);
    // Must stay after app_pick, which works on these rows while the menu is open.
    lines.destroy_all();
    // Takes the banner away again, as it was meant for the help alone.
    status_line1("", STATUS_ATTR);
    // Requested on every exit, as file_find also does after its own menu, even a cancelled one.
    request_redraw();
}
