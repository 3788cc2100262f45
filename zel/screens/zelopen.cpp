// Enter on the entry under the cursor: into a directory, an archive or a
// member directory, a user external bound to Enter, or the viewer.
#include "zelopen.h"

#include "console.h"
#include "dkstring.h"
#include "fnmatch.h"
#include "pekview.h"
#include "zelarcui.h"
#include "zelcolors.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelpick.h"
#include "zelstate.h"
#include "zeltools.h"

static bool is_archive_name(const char *name_ext)
{
    for (int i = 0; i < archive_masks.count(); i++)
        if (match_name(archive_masks.get(i), name_ext, MN_CASEFOLD) == 0)
            return true;
    return false;
}

void open_entry(int key)
{
    if (files_count < 1 || picker_take(key))
        return;
    FileEntry *fi = current_entry();
    // Enter on a file runs the user external bound to Enter for it, if any.
    bool enter_bound = key == KC_ENTER && !fi->_is_dir &&
                       find_user_external(KC_ENTER, fi->ext(), fi->_type_str) >= 0;
    if (work_mode == WM_ARCHIVE) {
        if (enter_bound) {
            run_user_external(KC_ENTER);
            return;
        }
        if (!fi->_is_dir) {
            archive_view_file();
            return;
        }
        archive_path.append(fi->name());
        archive_path.ensure_end('/');
        rescan_files(0);
        return;
    }
    if (fi->_is_dir) {
        String name;
        name.assign(fi->name());
        change_dir(name.c_text());
        return;
    }
    if (is_archive_name(fi->name_ext())) {
        archive_open(fi->name());
        return;
    }
    if (enter_bound)
        run_user_external(KC_ENTER);
    else
        browse_file(fi->name(), 0);
}
