// The mount points menu (the user's table, the system's list, unmounting),
// on the memory console.
#include "file_list.h"
#include "fixture.h"

#include "zel.h"
#include "zelfiles.h"
#include "zelmount.h"
#include "zelopt.h"
#include "zelview.h"

#include "clusters.h"
#include "dkstring.h"
#include "menus.h"
#include "platform.h"
#include "scroll.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Fixture for the mount menu tests. The menu has two sources: the user's table, which a test
// writes with table() under the home path set here, and the system's list, which is the real one
// unless use_test_mounts() is called. Tests open the menu, then read its rows back from the
// console's cells.
class Mounts : public FileListTest {
protected:
    std::string mounts; // the system list the tests give
    std::string mounted; // a tmpfs a test mounted, unmounted at the end

    void SetUp() override
    {
        FileListTest::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so it has to be
        // checked again here before dir is used.
        if (HasFatalFailure())
            return;
        home_path.assign((dir + "/").c_str());
        mounts = dir + "/mounts";
        write_file(mounts, "");
    }

    // mounted is non-empty only when a test ended before unmounting its tmpfs itself. The process
    // then moves to "/", so that it no longer stands inside the test directory when the base class
    // tears down.
    void TearDown() override
    {
        if (!mounted.empty())
            std::system(("umount '" + mounted + "' 2>/dev/null").c_str());
        plat_chdir("/");
        FileListTest::TearDown();
    }

    // Only the file's name is set, so a test may rewrite the file afterwards and the next menu
    // shows the new lines.
    void use_test_mounts() { system_mounts_file = mounts.c_str(); }

    // An empty text still creates the file, and that differs from having no table: with an empty
    // one J does nothing, without one it falls back to the system's list.
    void table(const std::string &text) { write_file(dir + "/_zel.mtb", text); }

    static std::string strip(std::string s)
    {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        // Trailing blanks are gone by now, so npos means that s was empty or all blanks.
        size_t n = s.find_first_not_of(' ');
        return n == std::string::npos ? "" : s.substr(n);
    }

    // The menu's row i as it stands while the menu is open.
    std::string menu_row(int i) { return strip(screen_text(22, 6 + i, 58)); }
    std::string menu_title() { return strip(screen_text(20, 5, 60)); }

    // True while the rows show that path somewhere.
    bool listed(const std::string &path)
    {
        // Rows 6 to 21 are the 16 rows looked at. The bar before the path and the blank after it
        // make the match a whole one: "/proc" is not found in a row for "/procfoo".
        for (int y = 6; y < 22; y++)
            if (screen_row(y).find("| " + path + " ") != std::string::npos)
                return true;
        return false;
    }

    // Returns false when not root or when the mount is refused, and the caller skips its test.
    // mounted is set only after success, so TearDown() has nothing to undo otherwise.
    bool mount_tmpfs(const std::string &where)
    {
        if (plat_uid() != 0)
            return false;
        fs::create_directories(where);
        if (std::system(("mount -t tmpfs -o size=1m zeltest '" + where + "' 2>/dev/null").c_str()) != 0)
            return false;
        mounted = where;
        return true;
    }

    bool still_mounted(const std::string &where)
    {
        // where must be spelled as the kernel writes it, with a blank as \040. The blanks around
        // it match the whole mount point field, not a part of a longer path.
        return read_file("/proc/self/mounts").find(" " + where + " ") != std::string::npos;
    }
};

// ---------------------------------------------------------------- reading the lines

TEST_F(Mounts, TableLines)
{
    // The mount point is the second word, or the only word if there is just one. Blanks and tabs
    // separate words in any number: "dev \t\t /far   x" gives "/far".
    const struct {
        const char *line;
        bool ok;
        const char *point;
    } cases[] = {
        {"/dev/hda1 /mnt/win vfat rw 0 0", true, "/mnt/win"},
        {"  -\td:/  ", true, "d:/"},
        {"/mnt/single", true, "/mnt/single"},
        {"dev \t\t /far   x", true, "/far"},
        {"", false, ""},
        {" \t ", false, ""},
    };
    for (const auto &c : cases) {
        String point;
        EXPECT_EQ(table_mount_point(c.line, point), c.ok) << c.line;
        if (c.ok) {
            EXPECT_STREQ(point.c_text(), c.point) << c.line;
        }
    }
}

TEST_F(Mounts, SystemLinesWithoutTheVirtualOnes)
{
    // The type alone does not decide: a tmpfs on /tmp/x is listed, those on /dev/shm and
    // /run/user/1000 are not. Prefixes count by whole path components, so /procfoo stays. Octal
    // escapes are decoded, \040 to a blank and \011 to a tab, and a relative point or a line of
    // two fields is refused.
    const struct {
        const char *line;
        const char *point; // nullptr: not listed
    } cases[] = {
        {"/dev/sda1 /home ext4 rw,relatime 0 0", "/home"},
        {"zeltest /tmp/x tmpfs rw 0 0", "/tmp/x"},
        {"/dev/sdb1 /mnt/My\\040Disk\\011tab vfat rw 0 0", "/mnt/My Disk\ttab"},
        {"server:/e /net/e nfs4 rw 0 0", "/net/e"},
        {"proc /proc proc rw 0 0", nullptr},
        {"sysfs /sys sysfs rw 0 0", nullptr},
        {"cgroup /sys/fs/cgroup/cpu cgroup rw 0 0", nullptr},
        {"tmpfs /dev/shm tmpfs rw 0 0", nullptr},
        {"tmpfs /run/user/1000 tmpfs rw 0 0", nullptr},
        {"devpts /somewhere/pts devpts rw 0 0", nullptr},
        {"/dev/sda1 /procfoo ext4 rw 0 0", "/procfoo"},
        {"nodev relative ext4 rw 0 0", nullptr},
        {"short /x", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        String point;
        bool ok = system_mount_point(c.line, point);
        EXPECT_EQ(ok, c.point != nullptr) << c.line;
        if (ok && c.point) {
            EXPECT_STREQ(point.c_text(), c.point) << c.line;
        }
    }
}

TEST_F(Mounts, RowsHotKeysAndFigures)
{
    String row = mount_row(1, "/mnt/win");
    EXPECT_EQ(std::string(row.c_text(), 4), "B | ");
    // The last 23 characters are "| ", the path padded to 20 and one closing blank.
    EXPECT_EQ(std::string(row.c_text()).substr(row.length() - 23), "| /mnt/win             ");
    EXPECT_EQ(mount_row(7, "d:/").char_at(0), 'D') << "a drive keeps its letter";
    EXPECT_EQ(mount_row(0, "5:/").char_at(0), 'A');
    // Rows 0 to 25 take A to Z and the digits follow, so row 26 would be '0' and row 27 is '1'.
    EXPECT_EQ(mount_row(27, "/x").char_at(0), '1');

    // The figures are those of the file system holding the point.
    FsFigures f;
    ASSERT_EQ(plat_fs_figures(dir.c_str(), f), 0);
    String expected;
    opt.show_user_free = 0;
    expected.format("A | %8.1fM | %8.1fM | %-20s ", f.free_bytes() / 1048576.0,
                    f.total_bytes() / 1048576.0, dir.c_str());
    EXPECT_STREQ(mount_row(0, dir.c_str()).c_text(), expected.c_text());
    // The option changes only the first figure, from the free bytes to the available ones; the
    // total stays the same.
    opt.show_user_free = 1;
    expected.format("A | %8.1fM | %8.1fM | %-20s ", f.avail_bytes() / 1048576.0,
                    f.total_bytes() / 1048576.0, dir.c_str());
    EXPECT_STREQ(mount_row(0, dir.c_str()).c_text(), expected.c_text());
}

// ---------------------------------------------------------------- the menu

TEST_F(Mounts, TableMenuChangesToTheChosenPoint)
{
    subdir("one");
    subdir("two");
    use_test_mounts();
    table("/dev/hda1 " + dir + "/one vfat rw 0 0\n-\t" + dir + "/two\n");
    // HOME as the user set it, without the final "/".
    home_path.assign(dir.c_str());
    // With no key queued the menu throws when it asks for one, which leaves it on the screen for
    // the checks below.
    EXPECT_THROW(mount_points_menu(0), MemoryKeysEmpty);
    EXPECT_EQ(menu_title(), "Jump to mount-point (free/total) Ctrl+U=umount");
    EXPECT_EQ(menu_row(0).substr(0, 4), "A | ");
    EXPECT_EQ(menu_row(1).substr(0, 4), "B | ");
    EXPECT_TRUE(listed(dir + "/two"));
    EXPECT_EQ(strip(screen_text(22, 8, 50)).find('|'), std::string::npos) << "two rows only";

    push_keys({'b'});
    mount_points_menu(0);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/two/");
}

TEST_F(Mounts, EmptyTableAndTheSystemList)
{
    subdir("sys");
    use_test_mounts();
    write_file(mounts, "proc /proc proc rw 0 0\n/dev/x " + dir + "/sys ext4 rw 0 0\n/dev/y " + dir +
                           "/gone ext4 rw 0 0\n");
    // J with an empty table does nothing at all (an open menu would read a key).
    table("");
    // The argument 0 stands for J and 1 for Alt+J.
    mount_points_menu(0);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/");

    // Alt+J puts the system's file systems in front; a point that is not a
    // directory is left out.
    table("- " + dir + "\n");
    EXPECT_THROW(mount_points_menu(1), MemoryKeysEmpty);
    EXPECT_EQ(menu_row(0).substr(0, 4), "A | ");
    EXPECT_NE(menu_row(0).find("| " + dir + "/sys"), std::string::npos);
    // The table's own entry comes after the system's. The last "| " starts the path column, past
    // the two figures.
    std::string second = menu_row(1);
    EXPECT_EQ(second.substr(second.rfind("| ")), "| " + dir);
    EXPECT_FALSE(listed(dir + "/gone"));

    // J without a table uses the system's list too.
    fs::remove(dir + "/_zel.mtb");
    push_keys({KC_ENTER});
    mount_points_menu(0);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/sys/");

    // Nothing anywhere: no menu.
    write_file(mounts, "proc /proc proc rw 0 0\n");
    // The check is that nothing is thrown: a menu opened without queued keys would end in
    // MemoryKeysEmpty.
    mount_points_menu(0);
    mount_points_menu(1);
}

TEST_F(Mounts, UnmountOfTheWorkPathOrAboveItOnlyWarns)
{
    subdir("in");
    use_test_mounts();
    // The work path without and with its final "/", then its parent: unmounting any of them would
    // take the work path away.
    for (const std::string &point : {dir, dir + "/", dir.substr(0, dir.rfind('/'))}) {
        table("- " + point + "\n");
        push_keys({KC_CTRL_U});
        mount_points_menu(0);
        EXPECT_EQ(strip(screen_row(24)), "Warning: cannot unmount current directory") << point;
    }
    // A point below the work path is no obstacle: the command runs (and
    // fails, nothing is mounted there).
    table("- " + dir + "/in\n");
    push_keys({KC_CTRL_U});
    mount_points_menu(0);
    EXPECT_EQ(strip(screen_row(24)), "umount failed");
    // menu_look outlives the call, so the key set for this menu must not remain in it for the next
    // one.
    EXPECT_EQ(menu_look.action_key, 0);
}

TEST_F(Mounts, ListsAndUnmountsATmpfsTheTestMounts)
{
    std::string where = dir + "/mnt point";
    if (!mount_tmpfs(where))
        GTEST_SKIP() << "mounting a tmpfs needs root (and a system that allows it)";
    // The real system list, through Alt+J.
    EXPECT_THROW(mount_points_menu(1), MemoryKeysEmpty);
    ASSERT_TRUE(listed(where)) << "the tmpfs is listed";
    // The real list differs from system to system, so the row is searched for, and its index is
    // later the number of Down presses from the top.
    int row = -1;
    for (int i = 0; i < 16; i++)
        if (menu_row(i).find("| " + where) != std::string::npos)
            row = i;
    ASSERT_GE(row, 0);
    // The size=1m of the mount, 1048576 bytes, shows as 1.0M in a column eight wide before the M.
    EXPECT_NE(menu_row(row).find("|      1.0M |"), std::string::npos) << menu_row(row);
    EXPECT_FALSE(listed("/proc"));
    EXPECT_FALSE(listed("/sys"));

    // Ctrl+U on its row: the path goes to umount as one word.
    push_keys({KC_HOME});
    for (int i = 0; i < row; i++)
        push_keys({KC_DOWN});
    // The menu shows the decoded path, while /proc/self/mounts holds the escaped one, so each
    // check needs its own spelling.
    std::string escaped = dir + "/mnt\\040point";
    ASSERT_TRUE(still_mounted(escaped));
    push_keys({KC_CTRL_U});
    mount_points_menu(1);
    EXPECT_EQ(strip(screen_row(24)), "umount ok");
    EXPECT_FALSE(still_mounted(escaped)) << "unmounted";
    // Already unmounted, so TearDown() must not try again.
    mounted.clear();
}

TEST_F(Mounts, UnmountGetsThePathAsOneWord)
{
    // A stand-in umount that records its arguments.
    std::string bin = dir + "/bin";
    fs::create_directories(bin);
    // The shell's printf repeats its format for each argument, so the log holds the argument count
    // and then every argument, each closed by "|". The line sent to stderr is there for the last
    // check.
    write_file(bin + "/umount", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$ZEL_UMOUNT_LOG\"\necho noise >&2\n");
    fs::permissions(bin + "/umount", fs::perms(0755));
    EnvGuard path("PATH"), log("ZEL_UMOUNT_LOG");
    // The directory goes in front, so this umount is found first while the rest of PATH still
    // serves the shell.
    plat_set_env("PATH", (bin + ":" + std::getenv("PATH")).c_str());
    plat_set_env("ZEL_UMOUNT_LOG", (dir + "/log").c_str());

    // A quote, a blank and a command substitution: each would change or split the argument if the
    // path reached the shell unquoted.
    std::string where = dir + "/it's $(here)";
    fs::create_directories(where);
    use_test_mounts();
    write_file(mounts, "/dev/x " + dir + "/it's\\040$(here) ext4 rw 0 0\n");
    push_keys({KC_CTRL_U});
    // No table is written in this test, so J takes the system list, whose single row is the one
    // Ctrl+U acts on.
    mount_points_menu(0);
    EXPECT_EQ(strip(screen_row(24)), "umount ok");
    // "--" first: a mount point that begins with "-" is no option.
    EXPECT_EQ(read_file(dir + "/log"), "2|--|" + where + "|");
    EXPECT_EQ(strip(screen_row(25)), "") << "its error output is discarded";
}

} // namespace
