// Directory sizes for a chosen directory or for the directory entries of
// the list; the sizes go into the entries (and, with Auto DirTree, into the
// tree, which dir_size does itself).
#include "zelsizesmenu.h"

#include "clusters.h"
#include "dkstring.h"

#include "zelcolors.h"
#include "zeldir.h"
#include "zellist.h"
#include "zelreport.h"
#include "zelsizes.h"
#include "zelstate.h"
#include "zelview.h"

#include <string>

namespace {

// A size figure into the entry, which shows it from now on.
bool size_entry(FileEntry *fi)
{
    double size = dir_size(fi->name());
    if (size < 0)
        return false;
    fi->set_size(size);
    return true;
}

bool size_of_path(bool ask)
{
    String path = work_path;
    if (ask && !path_prompt("Calculate size of directory: ", path, true))
        return false;
    double size = dir_size(path.c_text());
    if (size < 0)
        return false;
    String line;
    line.format("Dir size of: %s", path.c_text());
    status_line1(line.c_text(), STATUS_ATTR);
    std::string bytes = "Size: " + grouped_number(size) + " bytes";
    status_line2(bytes.c_str(), STATUS_ATTR);
    return true;
}

// Every directory entry (or every selected one); a stop ends the run, and
// the figures stored before it are shown all the same.
bool size_entries(bool selected_only)
{
    for (int i = 0; i < files_count; i++) {
        FileEntry *fi = files_list[i];
        if (!fi->_is_dir || (selected_only && !fi->_sel))
            continue;
        status_line1(fi->name(), STATUS_ATTR);
        if (!size_entry(fi)) {
            status_line1("", STATUS_ATTR);
            break;
        }
    }
    return true;
}

bool size_current()
{
    if (files_count == 0)
        return false;
    FileEntry *fi = current_entry();
    if (!fi->_is_dir) {
        status_line1("This is not directory...", STATUS_ATTR);
        return false;
    }
    if (!size_entry(fi))
        return false;
    status_line1("", STATUS_ATTR);
    return true;
}

int menu_choice()
{
    StringArray items(8, 8);
    for (const char *row : {"E Specify directory", "Z Directory under cursor",
                            ". Current directory `.'", "S Selected directories",
                            "A All dir's in the list"})
        items.append(row);
    int r = app_pick(5, list_page_size() - 4, "Directory size of:", items);
    return r < 0 ? 0 : items.get(r)[0];
}

} // namespace

void dir_sizes_menu(int key)
{
    key = ascii_upper(key);
    if (key == 0)
        key = menu_choice();
    // Inside an archive the entries are no directories of the disk.
    bool in_list = key == 'Z' || key == 'S' || key == 'A';
    if (in_list && work_mode != WM_NORMAL)
        return;
    bool done = false;
    switch (key) {
    case '.': done = size_of_path(false); break;
    case 'E': done = size_of_path(true); break;
    case 'S': done = size_entries(true); break;
    case 'A': done = size_entries(false); break;
    case 'Z': done = size_current(); break;
    default: return;
    }
    if (!done)
        return;
    request_redraw();
    update_totals();
}
