// What the file list is read from: the files mask (F, Ctrl+F) and the
// rescan menu (Alt+R) with its panelizers.
#include "zelrescan.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "zelcolors.h"
#include "zelfiles.h"
#include "zelhist.h"
#include "zelopt.h"
#include "zelprompt.h"
#include "zelsel.h"
#include "zelstate.h"
#include "zeltree.h"
#include "zeluti.h"
#include "zelview.h"

#include <cstring>

// Chooses which names the file list takes in and how it is read again. A new mask goes into
// files_mask as text and into files_mask_list as its split parts, and a rescan follows once both
// agree. The menu maps the chosen row's index to a rebuild, a rescan, a repaint or a panelizer.
void set_files_mask(const char *mask)
{
    String text;
    if (mask) {
        text.assign(mask);
    } else {
        text.assign(files_mask);
        bool ok = prompt_line("", text, HID_FILES_MASK, 6, 1);
        // Asked for before the answer is tested, so a cancelled prompt gets its redraw too, while
        // the old mask stays.
        request_redraw();
        if (!ok)
            return;
    }
    text.trim();
    if (text.length() == 0)
        text.assign("*");
    files_mask.assign(text);
    files_mask_list.split(files_mask.c_text());
    if (opt.mask_auto_expand) {
        String expanded;
        for (int i = 0; i < files_mask_list.count(); i++) {
            String one;
            one.assign(files_mask_list[i]);
            expand_mask(one);
            expanded.append(one);
            expanded.append(" ");
        }
        // The expanded masks replace the typed text, so the next prompt starts from them.
        files_mask.assign(expanded);
        files_mask_list.split(files_mask.c_text());
    }
    rescan_files(0);
}

void rescan_menu()
{
    static const char *const rows[] = {
        "T Rescan DirTree",
        "F Rescan Files",
        "R Rescan Files Recursive",
        "X External Read Files",
        "L Refresh all views/screen (Ctrl+L)",
    };
    constexpr int fixed = sizeof rows / sizeof rows[0];
    StringArray items(16, 16);
    for (const char *r : rows)
        items.append(r);
    if (panelizers.count()) {
        items.append("--panelizers---");
        for (int i = 0; i < panelizers.count(); i++) {
            const char *rec = panelizers.get(i);
            const char *comma = std::strchr(rec, ',');
            String title;
            // The title is the record's text before its first comma, or the whole record without
            // one; "find,cmd" shows as "F ind".
            title.assign_n(rec, comma ? (int)(comma - rec) : (int)std::strlen(rec));
            if (title.length()) {
                title.set_char(0, char(ascii_upper((unsigned char)title.char_at(0))));
                title.insert_char(1, ' ');
            }
            items.append(title.c_text());
        }
    }
    int r = app_pick(25, 5, "Read/Rescan Files", items);
    // Row 5 (fixed) is the separator, so panelizers start at row 6: r = 6 gives index 6 - 5 - 1 =
    // 0.
    if (r > fixed) {
        run_panelizer(panelizers.get(r - fixed - 1));
        return;
    }
    switch (r) {
    case 0: tree_rebuild(); break;
    case 1: rescan_files(0); break;
    case 2: rescan_files(1); break;
    case 4:
        con_clear(-1);
        invalidate_views();
        redraw_request = 2;
        break;
    default: break; // Escape, X and the separator
    }
}
