/*
 * Exercises checksums, file status, path making, settings directories, checksummed blocks and the
 * directory walk, mostly on real files in a scratch directory. Tests build on a fixture whose path
 * prefix ends in a slash, and the walk tests add a small tree with links and a loop. Their
 * callbacks log events as relative path and numeric kind; sorted logs prove which events came, and
 * positions in the unsorted log prove their order. Two tests change the process's current
 * directory and put it back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clusters.h"
#include "dkuti.h"
#include "fixture.h"

namespace fs = std::filesystem;

namespace {

class Uti : public testing::Test {
protected:
    // Declared before dir because members are initialised in order of declaration and dir reads
    // scratch.path(). The added slash lets tests append names directly, as in dir + "f".
    ScratchDir scratch{"zel-uti-"};
    std::string dir = scratch.path() + "/";
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
    // directory that was not made.
    void SetUp() override { ASSERT_TRUE(scratch.made()); }
};

TEST(Crc32, CheckValues)
{
    EXPECT_EQ(crc32_buffer("", 0), 0u);
    EXPECT_EQ(crc32_buffer("abc", 3), 0x352441C2u);
    EXPECT_EQ(crc32_buffer("123456789", 9), 0xCBF43926u);
    // The running form works on the raw register: the caller starts it with all ones and inverts
    // the result at the end. crc32_buffer does both itself, so the two ways must agree on
    // 0xCBF43926.
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : std::string("123456789"))
        c = crc32_update(c, (unsigned char)ch);
    EXPECT_EQ(~c, 0xCBF43926u);
}

TEST_F(Uti, Crc32FileAnyBlockSize)
{
    std::string data;
    // The step of 7 is odd, so the bytes go through all 256 values before they repeat; a block
    // read twice or left out would change the checksum.
    for (int i = 0; i < 1000; i++)
        data += char(i * 7 + 3);
    write_file(dir + "f", data);
    write_file(dir + "empty", "");
    // Held in 64 bits so that a checksum with its top bit set stays positive and cannot be
    // mistaken for the -1 that reports an error.
    const int64_t want = crc32_buffer(data.data(), data.size());
    // 1000 is a multiple of 8, 250, 500 and 1000: those end with an empty read.
    for (int block : {1, 3, 8, 250, 500, 999, 1000, 1001, 262144})
        EXPECT_EQ(crc32_file((dir + "f").c_str(), block), want) << block;
    // An empty file is a success with checksum 0, while a missing file and a block size of 0 both
    // give -1.
    EXPECT_EQ(crc32_file((dir + "empty").c_str(), 262144), 0);
    EXPECT_EQ(crc32_file((dir + "missing").c_str(), 16), -1);
    EXPECT_EQ(crc32_file((dir + "f").c_str(), 0), -1);
}

TEST_F(Uti, SizesAndTests)
{
    write_file(dir + "f", "hello");
    fs::create_directory(dir + "d");
    fs::create_symlink(dir + "d", dir + "ld");
    fs::create_symlink(dir + "f", dir + "lf");
    // file_size and is_dir look through a link to its target: lf has the 5 bytes of f, and ld
    // counts as a directory. is_link and listing_status look at the link itself.
    EXPECT_EQ(file_size((dir + "f").c_str()), 5);
    EXPECT_EQ(file_size((dir + "lf").c_str()), 5);
    EXPECT_EQ(file_size((dir + "none").c_str()), -1);
    EXPECT_EQ(is_dir((dir + "d").c_str()), 1);
    EXPECT_EQ(is_dir((dir + "ld").c_str()), 1);
    EXPECT_EQ(is_dir((dir + "f").c_str()), 0);
    EXPECT_EQ(is_dir((dir + "none").c_str()), 0);
    EXPECT_EQ(is_link((dir + "ld").c_str()), 1);
    EXPECT_EQ(is_link((dir + "lf").c_str()), 1);
    EXPECT_EQ(is_link((dir + "d").c_str()), 0);
    FileStatus st;
    ASSERT_EQ(listing_status((dir + "ld").c_str(), st), 0);
    EXPECT_TRUE(mode_is_link(st.mode));

    FILE *f = fopen((dir + "f").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The position is moved off the start so that the ftell below can show that open_file_size
    // puts it back where the caller had it.
    fseek(f, 2, SEEK_SET);
    EXPECT_EQ(open_file_size(f), 5);
    EXPECT_EQ(ftell(f), 2);
    fclose(f);
    EXPECT_EQ(open_file_size(nullptr), -1);

    String out;
    // The last part, x, does not exist, yet the call must succeed. The link ld leads to d, whose
    // parent is the scratch directory, so the rest resolves to d/x there.
    ASSERT_EQ(canonical_path((dir + "ld/../d/./x").c_str(), out), 0);
    std::string real;
    plat_canonical_path(dir.c_str(), real);
    EXPECT_STREQ(out.c_text(), (real + "/d/x").c_str());
}

TEST_F(Uti, MakePath)
{
    std::string p = dir + "a/b/c";
    // Missing parents are made on the way. Repeating the call, with or without a final slash, is
    // still a success, and runs of slashes count as one.
    EXPECT_EQ(make_path(p.c_str(), 0755), 0);
    EXPECT_TRUE(fs::is_directory(p));
    EXPECT_EQ(make_path(p.c_str(), 0755), 0);
    EXPECT_EQ(make_path((p + "/").c_str(), 0755), 0);
    EXPECT_EQ(make_path((dir + "x//y///z/").c_str(), 0755), 0);
    EXPECT_TRUE(fs::is_directory(dir + "x/y/z"));

    // A file in the way: its creation fails, the directories before stay.
    write_file(dir + "a/file", "");
    // The error is the one met at a/file, where a directory cannot be made over the file; d and e
    // below it are never reached.
    EXPECT_EQ(make_path((dir + "a/file/d/e").c_str(), 0755), EEXIST);
    EXPECT_TRUE(fs::is_directory(dir + "a/b"));

    // Relative to the current directory.
    std::string cwd;
    plat_getcwd(cwd);
    ASSERT_EQ(plat_chdir(dir.c_str()), 0);
    // The result is kept and checked only after the old current directory is back, so that nothing
    // later runs from inside the scratch directory.
    int r = make_path("r1/r2", 0755);
    plat_chdir(cwd.c_str());
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(fs::is_directory(dir + "r1/r2"));
}

TEST_F(Uti, RcDir)
{
    EnvGuard home("HOME"), prefix("RC_PREFIX");
    std::string cwd;
    plat_getcwd(cwd);
    ASSERT_EQ(plat_chdir(dir.c_str()), 0);   // relative homes land here
    std::string h = dir + "home";
    // Without a prefix the name gets a leading underscore, as in _zel; with one, the prefix
    // becomes a directory and the name stays plain, as in cfg/zel. A slash already present is not
    // doubled, a null name gives the home alone, and backslashes become slashes.
    struct Case {
        std::string home;
        const char *prefix, *name;
        std::string want;
    } cases[] = {
        {h, nullptr, "zel", h + "/_zel/"},
        {h + "/", nullptr, "zel", h + "/_zel/"},
        {h, "cfg", "zel", h + "/cfg/zel/"},
        {h, "cfg/", "zel", h + "/cfg/zel/"},
        {h, nullptr, nullptr, h + "/"},
        {"c:\\users\\x", nullptr, "zel", "c:/users/x/_zel/"},
    };
    for (const Case &c : cases) {
        plat_set_env("HOME", c.home.c_str());
        if (c.prefix)
            plat_set_env("RC_PREFIX", c.prefix);
        else
            plat_unset_env("RC_PREFIX");
        String got = rc_dir(c.name);
        EXPECT_EQ(std::string(got.c_text()), c.want) << c.home;
        // rc_dir also creates what it names. This is checked before the current directory changes
        // back, since the "c:/users/x" result is a relative path here.
        EXPECT_TRUE(fs::is_directory(got.c_text())) << got.c_text();
    }
    plat_chdir(cwd.c_str());
    // The "c:" home has no leading slash, so it was created below the directory that was current
    // during the loop.
    EXPECT_TRUE(fs::is_directory(dir + "c:/users/x/_zel"));

    plat_unset_env("HOME");
    plat_unset_env("RC_PREFIX");
    // The shared fallback stays, as the program leaves it: the same test
    // runs at the same time in other processes, which must find it there.
    EXPECT_STREQ(rc_dir("zel").c_text(), "/tmp/_zel/");
    EXPECT_TRUE(fs::is_directory("/tmp/_zel"));
}

TEST_F(Uti, SaveAndLoadBlock)
{
    const std::string path = dir + "block";
    unsigned char rec[100];
    for (int i = 0; i < 100; i++)
        rec[i] = (unsigned char)(i * 13);
    // The file holds the record followed by a four-byte checksum, so 100 bytes become 104, with
    // the checksum at offsets 100 to 103.
    ASSERT_EQ(save_block(path.c_str(), rec, 100), 0);
    std::string raw = read_file(path);
    ASSERT_EQ(raw.size(), 104u);
    uint32_t crc = crc32_buffer(rec, 100);
    EXPECT_EQ((unsigned char)raw[100], crc & 0xFF);   // least significant first
    EXPECT_EQ((unsigned char)raw[103], crc >> 24);

    unsigned char back[100] = {};
    EXPECT_EQ(load_block(path.c_str(), back, 100), 0);
    EXPECT_EQ(std::memcmp(back, rec, 100), 0);

    // Bytes after the checksum are ignored.
    write_file(path, raw + "tail");
    // Cleared first, so that the bytes left by the load above cannot make this comparison pass.
    std::memset(back, 0, 100);
    EXPECT_EQ(load_block(path.c_str(), back, 100), 0);
    EXPECT_EQ(std::memcmp(back, rec, 100), 0);

    // Bad files never change the caller's record.
    struct Bad {
        const char *what;
        std::string data;
        int want;
    } bad[] = {
        {"checksum changed", raw.substr(0, 103) + char(raw[103] ^ 1), 1},
        {"record changed", char(raw[0] ^ 1) + raw.substr(1), 1},
        {"one byte short", raw.substr(0, 103), 2},
        {"record short", raw.substr(0, 50), 3},
    };
    for (const Bad &b : bad) {
        write_file(path, b.data);
        unsigned char keep[100];
        // The first byte in the bad files is 0 or 1, since rec[0] is 0, so a record copied out
        // before the check would show up as a change from 0x5A.
        std::memset(keep, 0x5A, 100);
        EXPECT_EQ(load_block(path.c_str(), keep, 100), b.want) << b.what;
        EXPECT_EQ(keep[0], 0x5A) << b.what;
    }
    // A missing file gives the same 1 as a wrong checksum, so callers cannot tell the two apart by
    // the result.
    EXPECT_EQ(load_block((dir + "missing").c_str(), back, 100), 1);
    EXPECT_EQ(save_block((dir + "no/such/dir").c_str(), rec, 100), 1);
    // A full disk is reported, not taken for a success.
    if (fs::exists("/dev/full")) {
        EXPECT_NE(save_block("/dev/full", rec, 100), 0);
    }
}

// State files are replaced whole: a write that fails (a full disk) keeps
// the old contents, a link planted under the name is replaced and never
// written through, and a device under the name is left alone.
TEST_F(Uti, SavedFilesReplaceTheOldOneWhole)
{
    unsigned char rec[100];
    std::memset(rec, 7, sizeof rec);
    std::string victim = dir + "victim";
    write_file(victim, "precious");
    fs::create_symlink(victim, dir + "state");
    EXPECT_EQ(save_block((dir + "state").c_str(), rec, 100), 0);
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(dir + "state"));
    EXPECT_EQ(read_file(dir + "state").size(), 104u);

    StringArray lines(4, 4);
    lines.append("one");
    fs::create_symlink(victim, dir + "lines");
    EXPECT_EQ(lines.save((dir + "lines").c_str()), 0);
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_EQ(read_file(dir + "lines"), "one\n");

    if (fs::exists("/dev/full")) {
        EXPECT_NE(save_block("/dev/full", rec, 100), 0);
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }

    // A skip returns from the test at once, but failures of the checks above still count.
    if (plat_uid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system for the full disk";
    std::string small = dir + "small";
    fs::create_directory(small);
    if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + small + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no tmpfs mount here";
    std::string opt_path = small + "/zel.opt";
    EXPECT_EQ(save_block(opt_path.c_str(), rec, 100), 0);
    std::string before = read_file(opt_path);
    // The filler takes 60 of the 64 KB, leaving at most 4, so the 32 KB block below cannot be
    // written beside the old file.
    write_file(small + "/filler", std::string(60 * 1024, 'f'));
    std::vector<unsigned char> big(32 * 1024, 9);
    EXPECT_EQ(save_block(opt_path.c_str(), big.data(), int(big.size())), 1);
    EXPECT_EQ(read_file(opt_path), before);
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(small))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "zel.opt"})) << "no temporary file is left";
    // The checks since the mount are of the EXPECT kind, which do not return, so a failed one does
    // not leave the file system mounted.
    std::system(("umount '" + small + "'").c_str());
}

// Collects the walk's calls as "relative path:kind[:L]".
struct WalkLog {
    std::vector<std::string> calls;
    std::string root;
    // The returned callback holds a pointer to this log, so the log must stay in place and alive
    // until the walk is over.
    WalkCallback callback()
    {
        return [this](const WalkEntry &e) {
            root = e.root;
            std::string p = e.path;
            std::string kind = std::to_string(int(e.kind));
            calls.push_back(p.substr(root.size()) + ":" + kind + (e.is_link ? ":L" : ""));
            return WalkAnswer::go_on;
        };
    }
    std::vector<std::string> sorted() const
    {
        auto v = calls;
        std::sort(v.begin(), v.end());
        return v;
    }
    // Gives calls.size() for an event that never came. A "less than" check would then pass with
    // its later event missing, so compare the whole list first, as Depths does.
    long index(const std::string &s) const
    {
        return std::find(calls.begin(), calls.end(), s) - calls.begin();
    }
};

class Walk : public Uti {
protected:
    void SetUp() override
    {
        Uti::SetUp();
        write_file(dir + "f1", "1");
        fs::create_directories(dir + "d1/d2");
        write_file(dir + "d1/f2", "2");
        write_file(dir + "d1/d2/f3", "3");
        fs::create_directory_symlink(dir + "d1", dir + "lnkdir");
        // A walk that followed this link would go round without end. Links to directories are
        // expected as plain entries of kind 1 marked L, with no after-event.
        fs::create_directory_symlink(dir, dir + "d1/loop");   // back to the root
        fs::create_symlink(dir + "gone", dir + "dangling");
    }
};

TEST_F(Walk, Depths)
{
    WalkLog none;
    // Depth 0 is a valid request for nothing: the walk succeeds without a single call.
    EXPECT_EQ(walk_dir(dir.c_str(), none.callback(), 0), 0);
    EXPECT_TRUE(none.calls.empty());

    WalkLog one;
    // The root is given without its final slash here, and the callback must still see it with one,
    // because cutting the root off a path relies on that.
    EXPECT_EQ(walk_dir(dir.substr(0, dir.size() - 1).c_str(), one.callback(), 1), 0);
    EXPECT_EQ(one.root, dir);
    // At depth 1 the directory d1 still gets both its before-event (2) and its after-event (3),
    // though its contents are not reported.
    EXPECT_EQ(one.sorted(),
              (std::vector<std::string>{"d1:2", "d1:3", "dangling:1:L", "f1:1", "lnkdir:1:L"}));

    WalkLog all;
    EXPECT_EQ(walk_dir(dir.c_str(), all.callback(), -1), 0);
    EXPECT_EQ(all.sorted(), (std::vector<std::string>{"d1/d2/f3:1", "d1/d2:2", "d1/d2:3", "d1/f2:1",
                                                      "d1/loop:1:L", "d1:2", "d1:3", "dangling:1:L", "f1:1",
                                                      "lnkdir:1:L"}));
    // A directory comes before its contents and again after them.
    EXPECT_LT(all.index("d1:2"), all.index("d1/d2:2"));
    EXPECT_LT(all.index("d1/d2:2"), all.index("d1/d2/f3:1"));
    EXPECT_LT(all.index("d1/d2/f3:1"), all.index("d1/d2:3"));
    EXPECT_LT(all.index("d1/d2:3"), all.index("d1:3"));

    WalkLog two;
    walk_dir(dir.c_str(), two.callback(), 2);
    EXPECT_EQ(std::count(two.calls.begin(), two.calls.end(), "d1/d2:2"), 1);
    EXPECT_EQ(std::count(two.calls.begin(), two.calls.end(), "d1/d2/f3:1"), 0);
}

TEST_F(Walk, RejectionsAndStop)
{
    WalkLog log;
    // A root that is a file, missing, empty or null is refused with 255 before the callback runs,
    // and so is an empty callback.
    EXPECT_EQ(walk_dir((dir + "f1").c_str(), log.callback(), -1), 255);
    EXPECT_EQ(walk_dir((dir + "missing").c_str(), log.callback(), -1), 255);
    EXPECT_EQ(walk_dir("", log.callback(), -1), 255);
    EXPECT_EQ(walk_dir(nullptr, log.callback(), -1), 255);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(walk_dir(dir.c_str(), WalkCallback(), -1), 255);

    int calls = 0;
    // Answers stop on the second call. The count must stay at 2, so no after-events follow for
    // directories still open.
    auto stop = [&](const WalkEntry &) { return ++calls == 2 ? WalkAnswer::stop : WalkAnswer::go_on; };
    EXPECT_EQ(walk_dir(dir.c_str(), stop, -1), WALK_STOPPED);
    EXPECT_EQ(calls, 2);

    // The status handed over is the entry's own.
    int64_t size = -1;
    auto sizes = [&](const WalkEntry &e) {
        if (std::string(e.path).ends_with("/f3"))
            size = e.st.size;
        return WalkAnswer::go_on;
    };
    walk_dir(dir.c_str(), sizes, -1);
    EXPECT_EQ(size, 1);
}

// The answers of a callback: skip keeps the walk out of a directory (and
// its after-event away), retry gives an entry again, and a directory that
// vanished before it was read comes as a dir_error event, which may be
// retried once it can be read.
TEST_F(Walk, SkipRetryAndUnreadableDirectories)
{
    std::vector<std::string> seen;
    auto rel = [&](const char *p) { return std::string(p).substr(dir.size()); };
    auto skip_d1 = [&](const WalkEntry &e) {
        seen.push_back(rel(e.path) + ":" + std::to_string(int(e.kind)));
        return e.kind == WalkEvent::dir && rel(e.path) == "d1" ? WalkAnswer::skip : WalkAnswer::go_on;
    };
    EXPECT_EQ(walk_dir(dir.c_str(), skip_d1, -1), 0);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"d1:2", "dangling:1", "f1:1", "lnkdir:1"}));

    int f1_calls = 0;
    // The name is tested first, so only calls for f1 are counted: the first two answer retry and
    // the third goes on, which makes 3.
    auto retry_f1 = [&](const WalkEntry &e) {
        return rel(e.path) == "f1" && ++f1_calls < 3 ? WalkAnswer::retry : WalkAnswer::go_on;
    };
    EXPECT_EQ(walk_dir(dir.c_str(), retry_f1, -1), 0);
    EXPECT_EQ(f1_calls, 3);

    // d1/d2 goes away between its before-event and its reading; the first
    // error is retried after it is made again, and then it is walked.
    std::vector<std::string> events;
    bool put_back = false;
    int reason = 0;
    auto vanish = [&](const WalkEntry &e) {
        std::string r = rel(e.path);
        events.push_back(r + ":" + std::to_string(int(e.kind)));
        if (e.kind == WalkEvent::dir_error)
            reason = e.err;
        else
            EXPECT_EQ(e.err, 0) << r;
        if (r == "d1/d2" && e.kind == WalkEvent::dir)
            fs::remove_all(dir + "d1/d2");
        // put_back limits the retry to one. The new directory holds a file with another name, so
        // its event proves that the directory was read afresh and not from an earlier listing.
        if (r == "d1/d2" && e.kind == WalkEvent::dir_error && !put_back) {
            put_back = true;
            fs::create_directory(dir + "d1/d2");
            write_file(dir + "d1/d2/again", "x");
            return WalkAnswer::retry;
        }
        return WalkAnswer::go_on;
    };
    EXPECT_EQ(walk_dir(dir.c_str(), vanish, -1), 0);
    // Searches events by reference, so it also serves the second walk below once the list has been
    // cleared and refilled.
    auto at = [&](const std::string &e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    ASSERT_LT(at("d1/d2:5"), (long)events.size());
    EXPECT_EQ(reason, ENOENT) << "the event tells why the directory could not be read";
    EXPECT_LT(at("d1/d2:5"), at("d1/d2/again:1"));
    EXPECT_LT(at("d1/d2/again:1"), at("d1/d2:3"));

    // Answered with go_on, an unreadable directory counts as empty: its
    // after-event follows.
    events.clear();
    auto gone = [&](const WalkEntry &e) {
        std::string r = rel(e.path);
        events.push_back(r + ":" + std::to_string(int(e.kind)));
        if (r == "d1/d2" && e.kind == WalkEvent::dir)
            fs::remove_all(dir + "d1/d2");
        return WalkAnswer::go_on;
    };
    EXPECT_EQ(walk_dir(dir.c_str(), gone, -1), 0);
    // The positions must be neighbours: nothing may be reported between the error (5) and the
    // after-event (3).
    EXPECT_EQ(at("d1/d2:5") + 1, at("d1/d2:3"));
}

} // namespace

// Reading ahead on other threads, or taking a one-level listing as it is
// read, changes nothing the callback sees: the same calls in the same
// order, with skipped directories, depth limits and a stop as without it.
TEST_F(Walk, ReadAheadAndStreamingKeepTheOrderAndTheAnswers)
{
    // Each numbered directory brings seven events: before and after for itself, x and y, and one
    // for the file f. The 30 of them give 210, enough for the stop after 100 calls to fall inside
    // the walk.
    for (int i = 0; i < 30; i++) {
        std::string d = dir + "wide/" + std::to_string(i) + "/";
        fs::create_directories(d + "x/y");
        write_file(d + "x/f", "f");
        write_file(dir + "top" + std::to_string(i), "t");
    }
    fs::create_symlink("wide", dir + "link");
    struct Case {
        int depth;
        std::string skip;  // a directory answered with skip
        int stop_after;    // calls before a stop, or -1
    } cases[] = {{-1, "", -1}, {3, "", -1}, {-1, "wide/7", -1}, {-1, "", 100},
                 {1, "", -1},  {1, "", 5},  {1, "wide", -1}};
    // The first pass, without flags, is the reference that the other two are compared with,
    // unsorted, so order counts too.
    const int flags[] = {0, WALK_READ_AHEAD, WALK_STREAM};
    for (const Case &c : cases) {
        std::vector<std::string> logs[3];
        int results[3];
        for (int pass = 0; pass < 3; pass++) {
            std::vector<std::string> &log = logs[pass];
            auto cb = [&](const WalkEntry &e) {
                std::string p = std::string(e.path).substr(std::strlen(e.root));
                log.push_back(p + ":" + std::to_string(int(e.kind)) + (e.is_link ? ":L" : ""));
                // Tested after the entry is logged, so the call that stops the walk is in the log
                // as well: a stop after 5 leaves 5 lines.
                if (c.stop_after >= 0 && int(log.size()) == c.stop_after)
                    return WalkAnswer::stop;
                return e.kind == WalkEvent::dir && p == c.skip ? WalkAnswer::skip : WalkAnswer::go_on;
            };
            results[pass] = walk_dir(dir.c_str(), cb, c.depth, flags[pass]);
        }
        for (int pass = 1; pass < 3; pass++) {
            EXPECT_EQ(logs[0], logs[pass]) << flags[pass] << ": " << c.depth << " " << c.skip << " " << c.stop_after;
            EXPECT_EQ(results[0], results[pass]);
        }
        // Keeps equal but nearly empty logs from passing. Even the shortest walk without a stop,
        // depth 1 with wide skipped, has the 30 top files and the wide directory itself, which
        // makes 31.
        EXPECT_GE(logs[0].size(), c.stop_after < 0 ? 31u : size_t(c.stop_after));
    }
}
