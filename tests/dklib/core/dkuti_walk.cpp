// The walk's type-only option: the same entries, kinds and order as the
// full walk, with only the type bits of each status filled in; and trees
// deeper than the system's path limit.
#include <gtest/gtest.h>

#include "dkuti.h"
#include "fixture.h"
#include "platform.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Seen {
    std::string path;
    WalkEvent kind;
    bool link;
    unsigned type;
    int64_t size;
    int64_t mtime;
};

std::vector<Seen> walk(const std::string &root, int options)
{
    std::vector<Seen> seen;
    walk_dir(
        root.c_str(),
        [&](const WalkEntry &e) {
            seen.push_back({e.path, e.kind, e.is_link, e.st.mode & MODE_TYPE, e.st.size, e.st.mtime});
            return WalkAnswer::go_on;
        },
        -1, options);
    return seen;
}

} // namespace

TEST(WalkTypeOnly, SameEntriesAndKindsWithTypeBitsOnly)
{
    ScratchDir scratch("zel_walk_");
    ASSERT_TRUE(scratch.made());
    std::string root = scratch.path() + "/";
    fs::create_directories(root + "a/b");
    std::ofstream(root + "a/b/file") << "12345";
    std::ofstream(root + "top") << "xy";
    fs::create_symlink(root + "a", root + "dirlink");
    fs::create_symlink("missing", root + "dangling");
    ASSERT_EQ(mkfifo((root + "a/fifo").c_str(), 0600), 0);

    std::vector<Seen> full = walk(root, 0), types = walk(root, WALK_TYPE_ONLY);
    ASSERT_EQ(full.size(), types.size());
    ASSERT_EQ(full.size(), 9u); // a, a/b, a/b/file, a/fifo, top, two links, a/b and a when done
    for (size_t i = 0; i < full.size(); i++) {
        EXPECT_EQ(types[i].path, full[i].path);
        EXPECT_EQ(types[i].kind, full[i].kind) << full[i].path;
        EXPECT_EQ(types[i].link, full[i].link) << full[i].path;
        EXPECT_EQ(types[i].type, full[i].type) << full[i].path;
        EXPECT_EQ(types[i].size, 0) << full[i].path;
        EXPECT_EQ(types[i].mtime, 0) << full[i].path;
        if (full[i].path == root + "a/b/file") {
            EXPECT_EQ(full[i].size, 5);
        }
    }
}

namespace {

// 2100 directories "d" one inside the other, a file at the bottom: its
// path is longer than the system's limit (4096 bytes).
constexpr int DEEP_LEVELS = 2100;

struct DeepTree {
    std::string root, bottom;
    DeepTree()
    {
        char tmpl[] = "/tmp/zel_walk_XXXXXX";
        if (mkdtemp(tmpl))
            root = tmpl;
        bottom = make_deep_dirs(root, "d", DEEP_LEVELS);
        write_file(bottom + "/leaf", "12345");
    }
    ~DeepTree() { std::system(("rm -rf '" + root + "'").c_str()); }
};

} // namespace

// Every level of a tree deeper than the path limit is walked, with each of
// the walk's ways of reading, and nothing in it is reported unreadable.
TEST(WalkDeep, ReachesTheBottomOfATreeDeeperThanThePathLimit)
{
    DeepTree t;
    ASSERT_GT(t.bottom.size(), 4096u);
    ASSERT_EQ(read_file(t.bottom + "/leaf"), "12345");
    for (int options : {0, WALK_READ_AHEAD, WALK_TYPE_ONLY}) {
        int dirs = 0, done = 0, errors = 0;
        std::vector<Seen> files;
        walk_dir(
            t.root.c_str(),
            [&](const WalkEntry &e) {
                dirs += e.kind == WalkEvent::dir;
                done += e.kind == WalkEvent::dir_done;
                errors += e.kind == WalkEvent::dir_error || e.kind == WalkEvent::no_status;
                if (e.kind != WalkEvent::file)
                    return WalkAnswer::go_on;
                files.push_back({e.path, e.kind, e.is_link, e.st.mode & MODE_TYPE, e.st.size, e.st.mtime});
                return WalkAnswer::go_on;
            },
            -1, options);
        EXPECT_EQ(dirs, DEEP_LEVELS) << options;
        EXPECT_EQ(done, DEEP_LEVELS) << options;
        EXPECT_EQ(errors, 0) << options;
        ASSERT_EQ(files.size(), 1u) << options;
        EXPECT_EQ(files[0].path, t.bottom + "/leaf") << options;
        EXPECT_EQ(files[0].type, MODE_REG) << options;
        if (options != WALK_TYPE_ONLY) {
            EXPECT_EQ(files[0].size, 5) << options;
        }
    }
}

namespace {

// The number of descriptors this process has open.
int open_descriptors()
{
    int n = 0;
    for (const auto &e : fs::directory_iterator("/proc/self/fd"))
        n += e.path().filename() != "." ? 1 : 0;
    return n;
}

} // namespace

// The place handed with each entry names it at any depth: the entry is
// found by its name in the directory given, also on the way back up, where
// the outer directories were closed meanwhile and opened again. Only a few
// directories are open at any time, however deep the walk is.
TEST(WalkDeep, PlaceNamesTheEntryAtAnyDepthWithFewDescriptorsOpen)
{
    DeepTree t;
    int before = open_descriptors(), most = 0, found = 0, missed = 0;
    std::string leaf;
    walk_dir(
        t.root.c_str(),
        [&](const WalkEntry &e) {
            const WalkPlace &at = e.at;
            FileStatus there;
            bool same = at.dir() >= 0 && plat_lstat_at(at.dir(), at.name(), there) == 0 &&
                        there.ino == e.st.ino && there.dev == e.st.dev;
            (same ? found : missed)++;
            most = std::max(most, open_descriptors());
            if (e.kind == WalkEvent::file) {
                PlatFd fd;
                char buf[8] = {};
                int got = 0;
                if (plat_open_read_at(at.dir(), at.name(), fd) == 0)
                    plat_read_at(fd.get(), buf, 8, 0, got);
                leaf.assign(buf, size_t(got));
            }
            return WalkAnswer::go_on;
        },
        -1);
    EXPECT_EQ(leaf, "12345");
    EXPECT_EQ(found, 2 * DEEP_LEVELS + 1);
    EXPECT_EQ(missed, 0);
    EXPECT_LT(most - before, 40) << "descriptors held for a walk " << DEEP_LEVELS << " levels deep";
    EXPECT_EQ(open_descriptors(), before) << "the walk leaves nothing open";
}
