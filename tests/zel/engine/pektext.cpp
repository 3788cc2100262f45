// The editor's text model: reading files into lines, the trimming rule,
// saving without ever losing the old file, and the display form of tabs.
#include "pektext.h"

#include "fixture.h"

#include "clusters.h"
#include "dkstring.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Gives each test a scratch directory of its own and the helpers to load, fill and count in it.
// Small file systems mounted by a test are listed in mounts, and TearDown unmounts them before the
// scratch member is destroyed with its directory.
class PekText : public testing::Test {
protected:
    ScratchDir scratch{"pektext"};
    // Has to stay below scratch: members are initialised in the order of their declaration, and
    // this one reads scratch's path.
    std::string dir = scratch.path();
    std::vector<std::string> mounts;

    void SetUp() override { ASSERT_TRUE(scratch.made()); }
    void TearDown() override
    {
        for (const std::string &m : mounts)
            std::system(("umount '" + m + "' 2>/dev/null").c_str());
    }
    std::string path(const char *name) const { return dir + "/" + name; }

    static std::vector<std::string> lines_of(const StringArray &a)
    {
        std::vector<std::string> out;
        for (int i = 0; i < a.count(); i++)
            out.push_back(a.get(i));
        return out;
    }
    std::vector<std::string> load(const std::string &data, int max_line = 4096)
    {
        // Goes through a real file, so the cases cover reading as well as cutting. A failed load
        // is reported, but the test carries on with whatever lines there are.
        write_file(path("in.txt"), data);
        StringArray a;
        std::string why;
        EXPECT_EQ(pek_load_text(path("in.txt").c_str(), max_line, a, why), PekLoad::ok) << why;
        return lines_of(a);
    }
    static void fill(StringArray &a, std::initializer_list<const char *> lines)
    {
        for (const char *l : lines)
            a.append(l);
    }
    bool mount_small(const std::string &p, const char *size)
    {
        // Mounting needs root. False, here or when mount itself refuses, lets the caller skip its
        // test; only a mount that worked is listed for unmounting.
        if (plat_uid() != 0)
            return false;
        plat_mkdir(p.c_str(), 0755);
        if (std::system(("mount -t tmpfs -o size=" + std::string(size) + " tmpfs '" + p + "' 2>/dev/null").c_str()) != 0)
            return false;
        mounts.push_back(p);
        return true;
    }
    // Names in a directory other than the expected ones (a temporary file
    // left behind).
    static int entries(const std::string &d)
    {
        PlatDir *pd;
        plat_open_dir(d.c_str(), pd);
        // Counts every name the directory yields, so callers compare with the number of names they
        // made themselves; one more would be a leftover temporary file.
        int n = 0;
        while (pd && plat_read_dir(pd))
            n++;
        if (pd)
            plat_close_dir(pd);
        return n;
    }
};

using Lines = std::vector<std::string>;

TEST_F(PekText, ReadingCutsLinesAndTrimsTheirEnds)
{
    // A piece holds one character less than max_line: with 5, "abcdefghij" is cut into "abcd",
    // "efgh" and "ij". A last line without a line feed still counts as a line, while an empty file
    // has none. In a line of blanks only, the first blank survives.
    struct Case {
        std::string data;
        int max_line;
        Lines want;
    } cases[] = {
        {"", 4096, {}},
        {"abc\n", 4096, {"abc"}},
        {"abc", 4096, {"abc"}},
        {"a  \t\r\nb\r\n\r\n", 4096, {"a", "b", ""}},
        {"   \n\t\t\n", 4096, {" ", "\t"}},
        {"  x  \n", 4096, {"  x"}},
        {"abcdefghij\n", 5, {"abcd", "efgh", "ij"}},
        // A line that fills its pieces exactly leaves no empty line behind.
        {"abcdefgh\nz\n", 5, {"abcd", "efgh", "z"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(load(c.data, c.max_line), c.want) << '"' << c.data << '"';
}

TEST_F(PekText, FilesThatCannotBeEditedAreRefusedWithAReason)
{
    StringArray a;
    std::string why;
    EXPECT_EQ(pek_load_text(path("none").c_str(), 4096, a, why), PekLoad::missing);

    // The explicit length of 6 keeps the NUL and what follows it; built from the bare literal, the
    // string would end after "ab".
    write_file(path("bin"), std::string("ab\0cd\n", 6));
    EXPECT_EQ(pek_load_text(path("bin").c_str(), 4096, a, why), PekLoad::failed);
    EXPECT_NE(why.find("NUL"), std::string::npos) << why;

    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so the
    // refusal must come without waiting for data.
    ASSERT_EQ(plat_mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(pek_load_text(path("fifo").c_str(), 4096, a, why), PekLoad::failed);
    EXPECT_EQ(pek_load_text(dir.c_str(), 4096, a, why), PekLoad::failed);

    write_file(path("big"), "x");
    // truncate sets the size without writing 17 MiB of data.
    ASSERT_EQ(std::system(("truncate -s 17M '" + path("big") + "'").c_str()), 0);
    EXPECT_EQ(pek_load_text(path("big").c_str(), 4096, a, why), PekLoad::failed);
    EXPECT_NE(why.find("too large"), std::string::npos) << why;

    // Each line feed ends an empty line, so this is exactly one line over the limit. The file is
    // small in bytes, and it is the count that gets it refused.
    std::string many(size_t(PEK_MAX_LINES) + 1, '\n');
    write_file(path("many"), many);
    EXPECT_EQ(pek_load_text(path("many").c_str(), 4096, a, why), PekLoad::failed);
    // A refused load must not leave the lines read up to the limit in the array.
    EXPECT_EQ(a.count(), 0);
}

TEST_F(PekText, TrimKeepsTheFirstBlankOfABlankLineButNeverACarriageReturn)
{
    // In "\t \r" the first blank, the tab, stays and the rest goes. A lone "\r" gives an empty
    // line, as a carriage return does not count as a blank to keep.
    struct Case {
        const char *in, *out;
    } cases[] = {{"ab \t\r", "ab"}, {"  ", " "}, {"\t \r", "\t"}, {"\r", ""}, {"", ""}, {" a", " a"}};
    for (const Case &c : cases) {
        String s(c.in);
        pek_trim_line(s);
        EXPECT_STREQ(s.c_text(), c.out) << '"' << c.in << '"';
    }
}

TEST_F(PekText, SavingWritesLineFeedsOnlyAndTrimmedLines)
{
    write_file(path("crlf"), "one  \r\ntwo\r\n\r\n");
    StringArray a;
    std::string why;
    ASSERT_EQ(pek_load_text(path("crlf").c_str(), 4096, a, why), PekLoad::ok);
    // Gives the line a blank tail after loading, so that the trimming seen below has to come from
    // the save and not from the load.
    a.set(1, "two\t ");
    ASSERT_EQ(pek_save_text(path("crlf").c_str(), a), 0);
    EXPECT_EQ(read_file(path("crlf")), "one\ntwo\n\n");
    EXPECT_EQ(entries(dir), 1);
}

TEST_F(PekText, SavingKeepsModeOwnerLinksAndHardLinks)
{
    write_file(path("f"), "old\n");
    ASSERT_EQ(plat_chmod(path("f").c_str(), 0640), 0);
    // Only root can give a file to another owner, so the owner is checked just for root; the mode
    // is checked for everyone.
    if (plat_uid() == 0) {
        ASSERT_EQ(plat_lchown(path("f").c_str(), 1234, 1234), 0);
    }
    StringArray a;
    fill(a, {"new"});
    ASSERT_EQ(pek_save_text(path("f").c_str(), a), 0);
    FileStatus st;
    ASSERT_EQ(plat_stat(path("f").c_str(), st), 0);
    // The mask drops the file type bits that st.mode also holds.
    EXPECT_EQ(st.mode & 07777, 0640u);
    if (plat_uid() == 0) {
        EXPECT_EQ(st.uid, 1234u);
    }
    EXPECT_EQ(read_file(path("f")), "new\n");

    // Through a relative link: the target changes, the link stays.
    ASSERT_EQ(plat_symlink("f", path("ln").c_str()), 0);
    a.set(0, "via link");
    ASSERT_EQ(pek_save_text(path("ln").c_str(), a), 0);
    EXPECT_EQ(plat_is_link(path("ln").c_str()), 1);
    EXPECT_EQ(read_file(path("f")), "via link\n");

    // A hard link keeps sharing the text: the file is rewritten in place.
    ASSERT_EQ(std::system(("ln '" + path("f") + "' '" + path("hard") + "'").c_str()), 0);
    // The inode number from before the save is the proof wanted below: putting a new file in place
    // of one name would change it and leave the other name with the old text.
    FileStatus before;
    ASSERT_EQ(plat_stat(path("f").c_str(), before), 0);
    a.set(0, "both names");
    ASSERT_EQ(pek_save_text(path("hard").c_str(), a), 0);
    EXPECT_EQ(read_file(path("f")), "both names\n");
    ASSERT_EQ(plat_stat(path("f").c_str(), st), 0);
    EXPECT_EQ(st.ino, before.ino);
    // The three names are f, ln and hard; none of the saves left a temporary file.
    EXPECT_EQ(entries(dir), 3);
}

TEST_F(PekText, ALinkToAMissingFileCreatesItsTarget)
{
    // The target does not exist yet. The save has to create made.txt beside the link instead of
    // replacing the link with a plain file.
    ASSERT_EQ(plat_symlink("made.txt", path("ln").c_str()), 0);
    StringArray a;
    fill(a, {"x"});
    ASSERT_EQ(pek_save_text(path("ln").c_str(), a), 0);
    EXPECT_EQ(plat_is_link(path("ln").c_str()), 1);
    EXPECT_EQ(read_file(path("made.txt")), "x\n");
}

TEST_F(PekText, AFailedSaveSaysWhyAndLeavesNothingBehind)
{
    StringArray a;
    fill(a, {"x"});
    // Three different reasons: the parent directory is missing, the parent is a plain file, and
    // the target is itself a directory. The result is the errno value, with 0 for success.
    EXPECT_EQ(pek_save_text(path("gone/f.txt").c_str(), a), ENOENT);
    write_file(path("plain"), "");
    EXPECT_EQ(pek_save_text(path("plain/f.txt").c_str(), a), ENOTDIR);
    EXPECT_EQ(pek_save_text(dir.c_str(), a), EISDIR);
    EXPECT_EQ(entries(dir), 1);
}

TEST_F(PekText, AFullDiskLeavesTheOldFileByteIdentical)
{
    std::string small = path("small");
    if (!mount_small(small, "1m"))
        GTEST_SKIP() << "needs root to mount a small tmpfs (as CI runs); skipped here";
    // With this file and the 500 KiB filler, a little over 220 KiB of the 1 MiB stays free. Even
    // with the old text's 300 KiB given back, the new text of 200 lines of 4001 bytes would not
    // fit.
    std::string old(300 * 1024, 'o');
    old += "\n";
    write_file(small + "/f", old);
    write_file(small + "/filler", std::string(500 * 1024, 'f'));
    ASSERT_EQ(std::system(("ln '" + small + "/f' '" + small + "/hard'").c_str()), 0);

    StringArray a;
    std::string line(4000, 'n');
    for (int i = 0; i < 200; i++) // about 800 KiB: more than is free
        a.append(line.c_str());
    // In place while a hard link shares the file, then through a temporary file.
    EXPECT_EQ(pek_save_text((small + "/f").c_str(), a), ENOSPC);
    EXPECT_EQ(read_file(small + "/f"), old);
    // With the second name gone the file has a single link, so the next save takes the other way
    // of writing and must fail just as harmlessly.
    ASSERT_EQ(plat_unlink((small + "/hard").c_str()), 0);
    EXPECT_EQ(pek_save_text((small + "/f").c_str(), a), ENOSPC);
    EXPECT_EQ(read_file(small + "/f"), old);
    EXPECT_EQ(entries(small), 2);
}

TEST_F(PekText, ADirectoryThatTakesNoNewFileIsRewrittenInPlace)
{
    std::string small = path("noinodes");
    // The mount's root directory takes one of the three inodes, which leaves two for f and g. A
    // temporary file can then not be created, though there is plenty of room for data.
    if (!mount_small(small, "1m,nr_inodes=3"))
        GTEST_SKIP() << "needs root to mount a small tmpfs (as CI runs); skipped here";
    write_file(small + "/f", "old text\n");
    write_file(small + "/g", ""); // the last free inode
    FileStatus before, after;
    ASSERT_EQ(plat_stat((small + "/f").c_str(), before), 0);
    StringArray a;
    fill(a, {"new"});
    ASSERT_EQ(pek_save_text((small + "/f").c_str(), a), 0);
    EXPECT_EQ(read_file(small + "/f"), "new\n");
    ASSERT_EQ(plat_stat((small + "/f").c_str(), after), 0);
    // The same inode shows that the old file was written over and not replaced.
    EXPECT_EQ(after.ino, before.ino);
    EXPECT_EQ(entries(small), 2);
}

TEST_F(PekText, DisplayFormExpandsTabsToTheirStops)
{
    // "ab" fills columns 0 and 1, the tab reaches from 2 to 7 and "c" stands in column 8: nine
    // columns in all. The mark is * on the tab's first column and + on its other five.
    std::vector<PekColumn> f = pek_display_form("ab\tc", 8);
    ASSERT_EQ(f.size(), 9u);
    std::string marks;
    for (const PekColumn &c : f)
        marks += c.mark;
    EXPECT_EQ(marks, "  *+++++ ");
    EXPECT_EQ(f[8].index, 3);

    // A column inside a tab, past its first, gives the index after the tab: column 3 of "\tx"
    // gives 1. Beyond the end each column counts one: the text ends at column 9 with index 2, so
    // column 12 gives 5. Indexes count bytes, which is why the two-byte character before "z" puts
    // it at index 2 in column 1.
    struct Case {
        const char *line;
        int col, index;
    } cases[] = {
        {"\tx", 0, 0}, {"\tx", 3, 1}, {"\tx", 8, 1}, {"\tx", 9, 2}, {"\tx", 12, 5},
        {"ab", 1, 1},  {"", 4, 4},    {"\xC3\xA9z", 1, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pek_text_index(c.line, 8, c.col), c.index) << c.line << " col " << c.col;
    EXPECT_EQ(pek_display_width("\t\t", 4), 8);
    EXPECT_EQ(pek_display_width("\xC3\xA9", 8), 1);
    EXPECT_EQ(pek_column_of("ab\tc", 8, 3), 8);
    // The reverse way also goes on past the end: index 5 is three beyond "ab", which gives column
    // 5.
    EXPECT_EQ(pek_column_of("ab", 8, 5), 5);
    // The tab covers columns 0 to 7, but its first column does not count as inside it.
    EXPECT_TRUE(pek_inside_tab("\tx", 8, 7));
    EXPECT_FALSE(pek_inside_tab("\tx", 8, 0));
}

} // namespace
