// The trash engine: the Path= encoding, the info files, which trash takes
// an entry, the names taken with O_EXCL, and the moves in and out.
#include "fixture.h"
#include "platform.h"
#include "private_mount.h"
#include "zeltrash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every walk goes on; nothing is asked.
struct QuietHook : OpHook {};

// Fixture for the trash engine. HOME and XDG_DATA_HOME both point below a scratch directory, so
// the home trash a test fills is data + "/Trash" and not the one of the user running the tests.
// Entries to be trashed are made in dir + "/work", on the same file system as data; tests that
// need a second file system mount a tmpfs at dir + "/mnt".
class Trash : public testing::Test {
protected:
    // The order of these members matters: dir is initialised from scratch, and data from dir.
    ScratchDir scratch{"zeltrash-"};
    std::string dir = scratch.path();
    std::string data = dir + "/data";
    EnvGuard home_guard{"HOME"};
    EnvGuard xdg_guard{"XDG_DATA_HOME"};
    QuietHook hook;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.made());
        setenv("HOME", (dir + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        // Only home and work are made here. The data directory is left missing, so the engine has
        // to create it along with the trash.
        fs::create_directories(dir + "/home");
        fs::create_directories(dir + "/work");
    }

    std::string work(const std::string &name) const { return dir + "/work/" + name; }

    // Uses lstat, so a link would show its own mode and not that of its target. The mask keeps the
    // sticky bit beside the permissions. If lstat fails, the zeroed struct gives 0, which matches
    // none of the modes expected here.
    static unsigned mode_of(const std::string &path)
    {
        struct stat st {};
        lstat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    // Sorted, because directory order is unspecified. A directory that can't be opened gives an
    // empty list instead of an exception, so an empty result alone does not prove that the
    // directory exists.
    static std::vector<std::string> names_in(const std::string &path)
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto &e : fs::directory_iterator(path, ec))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// ---------------------------------------------------------------- info files

TEST_F(Trash, PathIsPercentEncoded)
{
    // Encoding works on bytes, not characters: the two UTF-8 bytes of "\xc3\xa9" become %C3%A9,
    // and bytes that are not valid UTF-8 are encoded the same way. The slash stays, since it
    // separates the path, and a literal % becomes %25 so that decoding is unambiguous. Hex digits
    // are written in upper case.
    const struct {
        const char *path, *encoded;
    } cases[] = {
        {"/home/u/a b.txt", "/home/u/a%20b.txt"},
        {"/x/100%", "/x/100%25"},
        {"/caf\xc3\xa9", "/caf%C3%A9"},
        {"/line\nbreak\ttab", "/line%0Abreak%09tab"},
        {"/keep-_.!~*'()", "/keep-_.!~*'()"},
        {"/q?#&=+;,$@:[]", "/q%3F%23%26%3D%2B%3B%2C%24%40%3A%5B%5D"},
        {"/bad\xff\x80", "/bad%FF%80"},
        {"/quote\"back\\slash", "/quote%22back%5Cslash"},
    };
    // Each pair is checked in both directions, so the encoding must lose nothing.
    for (const auto &c : cases) {
        EXPECT_EQ(trash_encode_path(c.path), c.encoded) << c.path;
        EXPECT_EQ(trash_decode_path(c.encoded), c.path) << c.encoded;
    }
}

TEST_F(Trash, DecodingKeepsWhatIsNoEscape)
{
    // A % counts as an escape only with two hex digits after it. "%4" and "%2" end too early and
    // "%zz" has no hex digits, so they stay as text and the decoder must not read past the end.
    const struct {
        const char *text, *decoded;
    } cases[] = {
        {"/caf%c3%a9", "/caf\xc3\xa9"}, // lower-case digits too
        {"/100%", "/100%"},
        {"/a%4", "/a%4"},
        {"/a%zz%2", "/a%zz%2"},
        {"%2F%2f", "//"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trash_decode_path(c.text), c.decoded) << c.text;
}

TEST_F(Trash, InfoTextHasTheGroupPathAndLocalDate)
{
    EnvGuard tz("TZ");
    setenv("TZ", "UTC", 1);
    // The C library keeps the zone it has parsed, so tzset follows each change of TZ.
    tzset();
    EXPECT_EQ(trash_info_text("/tmp/a b", 1234567890),
              "[Trash Info]\nPath=/tmp/a%20b\nDeletionDate=2009-02-13T23:31:30\n");
    // POSIX zone offsets count westwards, so CET-1 is one hour ahead of UTC. The same time stamp
    // moves from 23:31:30 to 00:31:30 on the next day, which shows that the date is local time.
    setenv("TZ", "CET-1", 1);
    tzset();
    EXPECT_EQ(trash_info_text("/x", 1234567890), "[Trash Info]\nPath=/x\nDeletionDate=2009-02-14T00:31:30\n");
    unsetenv("TZ");
    tzset();
}

TEST_F(Trash, InfoFilesAreParsed)
{
    // Only keys inside [Trash Info] count, the first Path= wins, and spaces before the = make it
    // another key. CRLF line ends and a missing last newline are accepted. A relative path is
    // returned as it stands, and a missing date still parses, but a missing or empty Path= does
    // not.
    const struct {
        const char *text;
        bool ok;
        const char *path, *date;
    } cases[] = {
        {"[Trash Info]\nPath=/a%20b\nDeletionDate=2024-01-02T03:04:05\n", true, "/a%20b",
         "2024-01-02T03:04:05"},
        {"[Trash Info]\r\nPath=/c\r\nDeletionDate=2024-01-02T03:04:05\r\n", true, "/c",
         "2024-01-02T03:04:05"},
        {"# made by hand\n[Other]\nPath=/no\n[Trash Info]\nDeletionDate=d\nPath=rel/p", true, "rel/p", "d"},
        {"[Trash Info]\nPath=/first\nPath=/second\n", true, "/first", ""},
        {"Path=/outside\nDeletionDate=d\n", false, "", "d"},
        {"[Trash Info]\nDeletionDate=2024-01-02T03:04:05\n", false, "", "2024-01-02T03:04:05"},
        {"[Trash Info]\nPath=\n", false, "", ""},
        {"[Trash Info]\nPathX=/p\nPath = /q\n", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto &c : cases) {
        // Both outputs start with junk, so the parser has to overwrite them: path must be empty
        // after a failure, and date must be empty when a parsed text has none.
        std::string path = "junk", date = "junk";
        EXPECT_EQ(trash_parse_info(c.text, path, date), c.ok) << c.text;
        EXPECT_EQ(path, c.path) << c.text;
        // The date is compared only for texts that parse.
        if (c.ok) {
            EXPECT_EQ(date, c.date) << c.text;
        }
    }
}

// ---------------------------------------------------------------- which trash

TEST_F(Trash, DataHomeComesFromTheEnvironment)
{
    // An empty or relative XDG_DATA_HOME is treated like an unset one and falls back to HOME. A
    // trailing slash on HOME is not doubled, and with neither variable usable the result is empty.
    const struct {
        const char *xdg; // nullptr: unset
        const char *home;
        std::string expected;
    } cases[] = {
        {"/d/share", "/h", "/d/share"},
        {nullptr, "/h", "/h/.local/share"},
        {"", "/h/", "/h/.local/share"},
        {"relative/share", "/h", "/h/.local/share"},
        {nullptr, "", ""},
    };
    for (const auto &c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(trash_data_home(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
    }
}

TEST_F(Trash, AnEntryBesideTheDataHomeGoesToTheHomeTrash)
{
    write_file(work("a"), "a");
    TrashDir t;
    ASSERT_EQ(trash_dir_for(work("a").c_str(), t), 0);
    // Both path and top end with a slash, so names such as "files/" can be appended directly.
    EXPECT_EQ(t.path, data + "/Trash/");
    EXPECT_EQ(t.top, data + "/");
    EXPECT_EQ(mode_of(data + "/Trash"), 0700u);
    EXPECT_EQ(mode_of(data + "/Trash/files"), 0700u);
    EXPECT_EQ(mode_of(data + "/Trash/info"), 0700u);

    // The environment is read again on each call, and the reused TrashDir must be overwritten.
    // Here the whole .local/share chain is missing and has to be made.
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(trash_dir_for(work("a").c_str(), t), 0);
    EXPECT_EQ(t.path, dir + "/home/.local/share/Trash/");
}

// A second file system: its own trash at its top directory, chosen by what
// the top holds.
TEST_F(Trash, AnEntryOnAnotherFileSystemGoesToItsTopDirectory)
{
    PrivateTmpfs mnt(dir + "/mnt");
    if (!mnt.ok())
        GTEST_SKIP() << mnt.why();
    std::string top = mnt.path() + "/";
    std::string uid = std::to_string(plat_uid());
    // The entry lies two levels down, so the engine must climb to the top of the mount and not
    // stop at the parent directory.
    fs::create_directories(top + "deep/er");
    write_file(top + "deep/er/f", "f");

    const struct {
        const char *what;
        // A plain function pointer, so the lambdas can't capture anything; that is why they ask
        // plat_uid() again instead of using uid.
        void (*prepare)(const std::string &top);
        std::string expected; // after top; empty: no trash
    } cases[] = {
        {"nothing there", [](const std::string &) {}, ".Trash-" + uid + "/"},
        {"a sticky .Trash",
         [](const std::string &t) {
             fs::create_directory(t + ".Trash");
             // The mode is set with chmod, because the umask would take bits away from the mode
             // given at creation.
             chmod((t + ".Trash").c_str(), 01777);
         },
         ".Trash/" + uid + "/"},
        {".Trash without the sticky bit",
         [](const std::string &t) {
             fs::create_directory(t + ".Trash");
             chmod((t + ".Trash").c_str(), 0777);
         },
         ".Trash-" + uid + "/"},
        {".Trash a link to a sticky directory",
         [](const std::string &t) {
             // The target has the right mode, so only the check that .Trash itself is no link can
             // turn this case down.
             fs::create_directory(t + "sticky");
             chmod((t + "sticky").c_str(), 01777);
             fs::create_directory_symlink(t + "sticky", t + ".Trash");
         },
         ".Trash-" + uid + "/"},
        {".Trash-uid a planted link",
         [](const std::string &t) {
             // An unusable shared .Trash falls back to .Trash-uid, but after an unusable
             // .Trash-uid nothing is left to try, so this case and the next end with no trash.
             fs::create_directory(t + "elsewhere");
             fs::create_directory_symlink(t + "elsewhere", t + ".Trash-" + std::to_string(plat_uid()));
         },
         ""},
        {".Trash-uid open to others",
         [](const std::string &t) {
             std::string own = t + ".Trash-" + std::to_string(plat_uid());
             fs::create_directory(own);
             chmod(own.c_str(), 0777);
         },
         ""},
    };
    for (const auto &c : cases) {
        // Each case starts from a bare top directory. A .Trash-uid made by one case would
        // otherwise decide the next one. The entry itself stays, as trash_dir_for only looks for a
        // place and moves nothing.
        for (const char *name : {".Trash", "sticky", "elsewhere"})
            remove_tree(top + name);
        remove_tree(top + ".Trash-" + uid);
        c.prepare(top);
        TrashDir t;
        int r = trash_dir_for((top + "deep/er/f").c_str(), t);
        if (c.expected.empty()) {
            EXPECT_EQ(r, TRASH_NONE) << c.what;
            continue;
        }
        ASSERT_EQ(r, 0) << c.what;
        EXPECT_EQ(t.path, top + c.expected) << c.what;
        EXPECT_EQ(t.top, top) << c.what;
        EXPECT_EQ(mode_of(t.path), 0700u) << c.what;
        EXPECT_EQ(names_in(t.path), (std::vector<std::string>{"files", "info"})) << c.what;
    }
    EXPECT_FALSE(fs::exists(data + "/Trash")) << "the home trash is not made for another file system";
}

TEST_F(Trash, AFileSystemThatTakesNoTrashHasNone)
{
    PrivateTmpfs mnt(dir + "/mnt");
    if (!mnt.ok())
        GTEST_SKIP() << mnt.why();
    // The file has to be written before the remount, after which nothing can be created there.
    write_file(mnt.path() + "/f", "f");
    ASSERT_TRUE(mnt.remount_read_only());
    TrashDir t;
    EXPECT_EQ(trash_dir_for((mnt.path() + "/f").c_str(), t), TRASH_NONE);
    TrashItem left;
    EXPECT_EQ(trash_entry((mnt.path() + "/f").c_str(), left), TRASH_NONE);
    EXPECT_TRUE(fs::exists(mnt.path() + "/f"));
}

// ---------------------------------------------------------------- moving in

TEST_F(Trash, AMoveLeavesTheEntryAndItsInfoFile)
{
    write_file(work("a b"), "12345");
    TrashItem left;
    // Taken before the move because the info file holds whole seconds. The clock may tick during
    // the call, so before and before + 1 are both accepted below.
    time_t before = std::time(nullptr);
    ASSERT_EQ(trash_entry(work("a b").c_str(), left), 0);
    EXPECT_FALSE(fs::exists(work("a b")));
    EXPECT_EQ(left.original, work("a b"));
    EXPECT_EQ(left.file_path, data + "/Trash/files/a b");
    EXPECT_EQ(left.info_path, data + "/Trash/info/a b.trashinfo");
    EXPECT_EQ(read_file(left.file_path), "12345");
    EXPECT_EQ(left.size, 5);
    struct stat st {};
    // A rename keeps the inode, so the recorded numbers must be those of the entry now in the
    // trash. They let a later restore notice that another entry has taken its name.
    ASSERT_EQ(lstat(left.file_path.c_str(), &st), 0);
    EXPECT_EQ(left.ino, uint64_t(st.st_ino));
    EXPECT_EQ(left.dev, uint64_t(st.st_dev));
    std::string info = read_file(left.info_path);
    EXPECT_TRUE(info == trash_info_text(work("a b"), before) ||
                info == trash_info_text(work("a b"), before + 1))
        << info;
    // The date is the last line: 13 characters of "DeletionDate=", 19 of time stamp and the
    // newline make 33.
    EXPECT_EQ(info.rfind("DeletionDate=" + left.deleted + "\n"), info.size() - 33);
}

TEST_F(Trash, ATakenNameGetsANumber)
{
    TrashDir t;
    write_file(work("seed"), "");
    // This call creates files/ and info/, so that names can be planted there before anything is
    // trashed. The seed itself stays in work.
    ASSERT_EQ(trash_dir_for(work("seed").c_str(), t), 0);
    // An info file of another program, and an entry whose info file is lost.
    write_file(t.path + "info/other.trashinfo", "[Trash Info]\nPath=/elsewhere/other\n");
    write_file(t.path + "files/orphan", "theirs");

    // The rows build on each other, so their order matters: the third a.txt finds a.txt and
    // a_1.txt taken and becomes a_2.txt. The number goes before the last extension, giving
    // x.tar_1.gz, while the leading dot of .profile starts no extension. A name is taken if it
    // exists in either info/ or files/.
    const struct {
        const char *name;
        const char *taken;
    } cases[] = {
        {"a.txt", "a.txt"},     {"a.txt", "a_1.txt"}, {"a.txt", "a_2.txt"},
        {"other", "other_1"},   {"orphan", "orphan_1"}, {".profile", ".profile"},
        {".profile", ".profile_1"}, {"x.tar.gz", "x.tar.gz"}, {"x.tar.gz", "x.tar_1.gz"},
    };
    for (const auto &c : cases) {
        // The previous file of this name has been moved away, so it is written anew. Its content
        // is its own name, which shows below that the right file arrived.
        write_file(work(c.name), c.name);
        TrashItem left;
        ASSERT_EQ(trash_entry(work(c.name).c_str(), left), 0) << c.name;
        EXPECT_EQ(left.file_path, t.path + "files/" + c.taken) << c.name;
        EXPECT_EQ(left.info_path, t.path + "info/" + c.taken + ".trashinfo") << c.name;
        EXPECT_EQ(read_file(left.file_path), c.name);
    }
    EXPECT_EQ(read_file(t.path + "info/other.trashinfo"), "[Trash Info]\nPath=/elsewhere/other\n");
    EXPECT_EQ(read_file(t.path + "files/orphan"), "theirs");
    EXPECT_FALSE(fs::exists(t.path + "info/orphan.trashinfo")) << "the info file of a name taken in files/ goes";
}

TEST_F(Trash, ALongNameIsCutSoThatItsInfoFileFits)
{
    // The name has 254 bytes and fits the usual limit of 255, but with the 10 bytes of
    // ".trashinfo" it would need 264. It is therefore cut to 245: 241 times n and the kept ".txt".
    // The info file still records the full original name.
    std::string name = std::string(250, 'n') + ".txt";
    write_file(work(name), "long");
    TrashItem left;
    ASSERT_EQ(trash_entry(work(name).c_str(), left), 0);
    std::string taken = fs::path(left.file_path).filename().string();
    EXPECT_EQ(taken.size() + 10, 255u);
    EXPECT_EQ(taken.substr(taken.size() - 4), ".txt");
    EXPECT_TRUE(fs::exists(left.info_path));
    EXPECT_EQ(left.original, work(name));
}

TEST_F(Trash, AFailedRenameTakesItsInfoFileAway)
{
    TrashDir t;
    write_file(work("seed"), "");
    ASSERT_EQ(trash_dir_for(work("seed").c_str(), t), 0);
    TrashItem left;
    EXPECT_EQ(trash_entry(work("gone").c_str(), left), ENOENT);
    // A directory into itself: the rename refuses.
    fs::create_directories(data + "/Trash/files/sub");
    EXPECT_EQ(trash_entry((data + "/Trash").c_str(), left), EINVAL);
    // Checked after both failures: neither may leave an info file that describes an entry not in
    // the trash.
    EXPECT_TRUE(names_in(t.path + "info").empty());
    EXPECT_TRUE(fs::exists(data + "/Trash/files/sub"));
}

// ---------------------------------------------------------------- listing, restoring, erasing

TEST_F(Trash, TheListIsNewestFirstWithSizes)
{
    fs::create_directories(work("tree/sub"));
    write_file(work("tree/sub/f"), "1234567");
    write_file(work("tree/g"), "890");
    write_file(work("plain"), "ab");
    TrashItem a, b;
    // Both moves may fall into the same second, so their own dates could not settle the order. The
    // info file of tree is rewritten below with a date in 2001, which puts it last.
    ASSERT_EQ(trash_entry(work("tree").c_str(), a), 0);
    ASSERT_EQ(trash_entry(work("plain").c_str(), b), 0);
    // Dates of other programs, and an info file whose entry is gone.
    write_file(data + "/Trash/info/tree.trashinfo",
               "[Trash Info]\nPath=" + trash_encode_path(work("tree")) + "\nDeletionDate=2001-01-01T00:00:00\n");
    write_file(data + "/Trash/info/lost.trashinfo", "[Trash Info]\nPath=/lost\nDeletionDate=2030-01-01T00:00:00\n");
    write_file(data + "/Trash/info/junk.trashinfo", "no info");

    // Without mount points only the home trash is searched. Of the four info files, lost has no
    // entry in files/ and junk does not parse, so two items remain. The lost one would come first
    // by its date if it were listed.
    std::vector<TrashItem> items = trash_list(trash_dirs({}));
    ASSERT_EQ(items.size(), 2u);
    // A directory's size is unknown (-1) until trash_fill_sizes walks it; afterwards it is the sum
    // of its files, here 7 + 3 = 10.
    EXPECT_EQ(items[1].size, -1);
    trash_fill_sizes(items, hook);
    EXPECT_EQ(items[0].original, work("plain"));
    EXPECT_EQ(items[0].size, 2);
    EXPECT_FALSE(items[0].is_dir);
    EXPECT_EQ(items[0].deleted, b.deleted);
    EXPECT_EQ(items[1].original, work("tree"));
    EXPECT_EQ(items[1].deleted, "2001-01-01T00:00:00");
    EXPECT_TRUE(items[1].is_dir);
    EXPECT_EQ(items[1].size, 10);
}

TEST_F(Trash, ATopDirectoryTrashIsListedWithItsRelativePaths)
{
    PrivateTmpfs mnt(dir + "/mnt");
    if (!mnt.ok())
        GTEST_SKIP() << mnt.why();
    std::string top = mnt.path() + "/";
    write_file(top + "f", "f");
    TrashItem left;
    ASSERT_EQ(trash_entry((top + "f").c_str(), left), 0);
    std::string own = top + ".Trash-" + std::to_string(plat_uid()) + "/";
    EXPECT_EQ(left.file_path, own + "files/f");
    // Planted by hand: a relative Path= in such a trash counts from the top directory, so
    // "sub/r%20el" must be listed as top + "sub/r el".
    write_file(own + "files/rel", "r");
    write_file(own + "info/rel.trashinfo", "[Trash Info]\nPath=sub/r%20el\nDeletionDate=2000-01-01T00:00:00\n");

    // Each trash once, however many mount points lead to it.
    std::vector<TrashDir> dirs = trash_dirs({mnt.path(), mnt.path() + "/", "/nonexistent"});
    // The home trash is not among them, because nothing in this test has created it.
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(dirs[0].path, own);
    std::vector<TrashItem> items = trash_list(dirs);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].original, top + "f");
    EXPECT_EQ(items[1].original, top + "sub/r el");
    // The directory sub does not exist yet, so the restore has to make it.
    ASSERT_EQ(trash_restore(items[1], items[1].original.c_str(), hook), 0);
    EXPECT_EQ(read_file(top + "sub/r el"), "r");
}

TEST_F(Trash, RestoreNeverOverwritesAndMakesTheParents)
{
    fs::create_directories(work("deep/er"));
    write_file(work("deep/er/f"), "mine");
    TrashItem left;
    ASSERT_EQ(trash_entry(work("deep/er/f").c_str(), left), 0);
    // The parents go too, so the later restore has to rebuild deep/er before it can move the file
    // back.
    remove_tree(work("deep"));
    // The original place is taken meanwhile: nothing moves.
    fs::create_directories(work("deep/er"));
    write_file(work("deep/er/f"), "new");
    // A refused restore must leave both the entry and its info file in place, so that the same
    // TrashItem can be used again once the target is free.
    EXPECT_EQ(trash_restore(left, left.original.c_str(), hook), EEXIST);
    EXPECT_EQ(read_file(work("deep/er/f")), "new");
    EXPECT_TRUE(fs::exists(left.file_path));
    EXPECT_TRUE(fs::exists(left.info_path));

    remove_tree(work("deep"));
    ASSERT_EQ(trash_restore(left, left.original.c_str(), hook), 0);
    EXPECT_EQ(read_file(work("deep/er/f")), "mine");
    EXPECT_FALSE(fs::exists(left.file_path));
    EXPECT_FALSE(fs::exists(left.info_path));
}

TEST_F(Trash, RestoreTakesOnlyWhatIsStillAsLeft)
{
    write_file(work("f"), "mine");
    TrashItem left;
    ASSERT_EQ(trash_entry(work("f").c_str(), left), 0);
    // Another entry under the same trash name (made while the first still
    // holds its inode, so it cannot get the same one).
    write_file(work("other"), "other");
    // The rename replaces the trashed file, so the name is still there but its inode differs from
    // the recorded one.
    fs::rename(work("other"), left.file_path);
    EXPECT_EQ(trash_restore(left, left.original.c_str(), hook), ESTALE);
    EXPECT_FALSE(fs::exists(work("f")));
    fs::remove(left.file_path);
    // An entry that has vanished gives the same ESTALE as one that was replaced.
    EXPECT_EQ(trash_restore(left, left.original.c_str(), hook), ESTALE);
}

TEST_F(Trash, RestoreToAnotherFileSystemCopies)
{
    PrivateTmpfs mnt(dir + "/mnt");
    if (!mnt.ok())
        GTEST_SKIP() << mnt.why();
    fs::create_directories(work("d/s"));
    write_file(work("d/s/f"), "deep");
    TrashItem left;
    ASSERT_EQ(trash_entry(work("d").c_str(), left), 0);
    // A rename can't cross file systems, so the tree has to be copied and then removed from the
    // trash. The parent "new" is missing and must be made on the target side.
    std::string target = mnt.path() + "/new/d";
    ASSERT_EQ(trash_restore(left, target.c_str(), hook), 0);
    EXPECT_EQ(read_file(target + "/s/f"), "deep");
    EXPECT_FALSE(fs::exists(left.file_path));
    EXPECT_FALSE(fs::exists(left.info_path));
}

TEST_F(Trash, EraseTakesTheEntryAndItsInfoFile)
{
    fs::create_directories(work("t/u"));
    write_file(work("t/u/f"), "x");
    // Removing a file needs write permission on its directory, not on the file, so a read-only
    // file must not stop the erase.
    chmod(work("t/u/f").c_str(), 0444);
    write_file(work("g"), "y");
    TrashItem tree, file;
    ASSERT_EQ(trash_entry(work("t").c_str(), tree), 0);
    ASSERT_EQ(trash_entry(work("g").c_str(), file), 0);
    EXPECT_EQ(trash_erase(tree, hook), 0);
    EXPECT_EQ(trash_erase(file, hook), 0);
    EXPECT_TRUE(names_in(data + "/Trash/files").empty());
    EXPECT_TRUE(names_in(data + "/Trash/info").empty());
}

} // namespace
