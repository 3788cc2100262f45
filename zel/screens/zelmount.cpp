// The mount points menu.
#include "zelmount.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "menus.h"
#include "platform.h"
#include "zelcolors.h"
#include "zeldir.h"
#include "zelopt.h"
#include "zelstate.h"
#include "zelview.h"

#include <cstring>
#include <string>

const char *system_mounts_file = "/proc/self/mounts";

// ---------------------------------------------------------------- reading the lists

namespace {

const char blanks[] = " \t";

// The next word of s (runs of blanks skipped before it), cut off the front.
bool next_word(String &s, String &word)
{
    s.trim(blanks);
    if (s.length() == 0)
        return false;
    int n = 0;
    while (n < s.length() && !std::strchr(blanks, s.char_at(n)))
        n++;
    word.assign_n(s.c_text(), n);
    s.drop_left(n);
    return true;
}

// The system's list writes a space, tab, newline and backslash of a path
// as a backslash and three octal digits.
String unescape(const String &field)
{
    String out;
    const char *p = field.c_text();
    while (*p) {
        bool octal = p[0] == '\\' && p[1] >= '0' && p[1] <= '3' && p[2] >= '0' && p[2] <= '7' &&
                     p[3] >= '0' && p[3] <= '7';
        int value = octal ? (p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0') : 0;
        if (value) {
            out.append_char(char(value));
            p += 4;
            continue;
        }
        out.append_char(*p++);
    }
    return out;
}

// File systems of the kernel's own: nothing a user keeps files on.
const char *const virtual_types[] = {
    "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "debugfs",
    "tracefs", "pstore", "bpf", "mqueue", "hugetlbfs", "configfs", "fusectl", "binfmt_misc",
    "autofs", "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs", "ramfs", "nfsd",
};

// Trees of the system's own, whatever is mounted there.
const char *const system_trees[] = {"/proc", "/sys", "/dev", "/run"};

bool in_tree(const String &path, const char *tree)
{
    int n = (int)std::strlen(tree);
    if (std::strncmp(path.c_text(), tree, size_t(n)) != 0)
        return false;
    return path.char_at(n) == '\0' || path.char_at(n) == '/';
}

bool virtual_mount(const String &type, const String &point)
{
    for (const char *v : virtual_types)
        if (type == v)
            return true;
    for (const char *t : system_trees)
        if (in_tree(point, t))
            return true;
    return false;
}

} // namespace

bool table_mount_point(const char *line, String &point)
{
    String s(line);
    String device;
    if (!next_word(s, device))
        return false;
    if (!next_word(s, point))
        point = device;
    return true;
}

bool system_mount_point(const char *line, String &point)
{
    String s(line), device, field, type;
    if (!next_word(s, device) || !next_word(s, field) || !next_word(s, type))
        return false;
    point = unescape(field);
    if (point.char_at(0) != '/')
        return false;
    return !virtual_mount(type, point);
}

void system_mount_points(StringArray &out)
{
    StringArray lines(64, 64);
    if (lines.load(system_mounts_file, 4096) != 0)
        return;
    for (int i = 0; i < lines.count(); i++) {
        String point;
        FileStatus st;
        // A file mounted over a file (a container's resolv.conf) is no
        // place to change to.
        if (system_mount_point(lines.get(i), point) && plat_stat(point.c_text(), st) == 0 &&
            mode_is_dir(st.mode))
            out.append(point.c_text());
    }
    lines.destroy_all();
}

String mount_row(int n, const char *point)
{
    char key;
    char c = point[0];
    bool drive = ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && point[1] == ':';
    if (drive)
        key = char(ascii_upper(c));
    else if (n < 26)
        key = char('A' + n);
    else if (n < 36)
        key = char('0' + n - 26);
    else
        key = '.';
    // A mount point that cannot be queried (an unmounted one) shows zeros.
    FsFigures fs;
    double free_bytes = 0, total_bytes = 0;
    if (plat_fs_figures(point, fs) == 0) {
        free_bytes = double(opt.show_user_free ? fs.avail_bytes() : fs.free_bytes());
        total_bytes = double(fs.total_bytes());
    }
    String row;
    row.format("%c | %8.1fM | %8.1fM | %-20s ", key, free_bytes / 1048576, total_bytes / 1048576,
               point);
    return row;
}

// ---------------------------------------------------------------- the menu

namespace {

// The work path is the mount point or lies below it: the program itself
// keeps the file system busy.
bool holds_work_path(const char *point)
{
    String mp(point);
    mp.ensure_end('/');
    return std::strncmp(work_path.c_text(), mp.c_text(), size_t(mp.length())) == 0;
}

void unmount(const char *point)
{
    if (holds_work_path(point)) {
        status_line1("Warning: cannot unmount current directory", STATUS_ATTR);
        return;
    }
    // "--": a mount point that begins with "-" is no option.
    String command("umount -- ");
    command.append(plat_shell_quote(point).c_str());
    command.append(" 2>/dev/null");
    String msg;
    msg.format("Unmounting, exec: %s", command.c_text());
    status_line1(msg.c_text(), STATUS_ATTR);
    int status = plat_system(command.c_text());
    status_line1(status == 0 ? "umount ok" : "umount failed", STATUS_ATTR);
}

} // namespace

void mount_points_menu(int flag)
{
    StringArray points(16, 16), table(16, 16);
    String table_file(home_path);
    table_file.ensure_end('/');
    table_file.append("_zel.mtb");
    bool have_table = table.load(table_file.c_text(), 1023) == 0;
    if (flag || !have_table)
        system_mount_points(points);
    for (int i = 0; i < table.count(); i++) {
        String point;
        if (table_mount_point(table.get(i), point))
            points.append(point.c_text());
    }
    table.destroy_all();
    if (points.count() == 0)
        return;
    StringArray rows(16, 16);
    for (int i = 0; i < points.count(); i++)
        rows.append(mount_row(i, points.get(i)).c_text());
    menu_look.action_key = KC_CTRL_U;
    int r = app_pick(20, 5, "Jump to mount-point (free/total) Ctrl+U=umount", rows);
    bool by_action = menu_look.action_key == -2;
    menu_look.action_key = 0;
    rows.destroy_all();
    if (r >= 0) {
        String point(points.get(r));
        if (by_action)
            unmount(point.c_text());
        else
            change_dir(point.c_text());
    }
    points.destroy_all();
}
