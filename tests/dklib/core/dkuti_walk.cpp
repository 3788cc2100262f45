// The walk's type-only option: the same entries, kinds and order as the
// full walk, with only the type bits of each status filled in.
#include <gtest/gtest.h>

#include "dkuti.h"
#include "fixture.h"
#include "platform.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Seen {
    std::string path;
    int kind;
    int link;
    unsigned type;
    int64_t size;
    int64_t mtime;
};

std::vector<Seen> walk(const std::string &root, int options)
{
    std::vector<Seen> seen;
    walk_dir(
        root.c_str(),
        [&](const char *, const char *path, const FileStatus &st, int link, int kind) {
            seen.push_back({path, kind, link, st.mode & MODE_TYPE, st.size, st.mtime});
            return 0;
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
