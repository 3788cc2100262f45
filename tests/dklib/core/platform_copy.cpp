// The file calls the copy and erase engine uses.
#include "fixture.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class PlatformCopy : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.made()); }
    std::string p(const char *name) const { return dir + name; }
    ScratchDir scratch{"zel_platcopy_"};
    std::string dir = scratch.path() + "/";
};

TEST_F(PlatformCopy, CopyChunkCopiesInBlocksAndEndsWithZero)
{
    std::string bytes(300000, 'x');
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = char(i * 7);
    write_file(p("a"), bytes);
    int in = plat_open_read(p("a").c_str());
    int out = plat_open_write_new(p("b").c_str(), 0600);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    std::vector<char> buf(100000);
    int64_t total = 0, n;
    while ((n = plat_copy_chunk(in, out, buf.data(), buf.size())) > 0) {
        EXPECT_LE(n, 100000);
        total += n;
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(plat_close(in), 0);
    EXPECT_EQ(plat_close(out), 0);
    EXPECT_EQ(total, 300000);
    EXPECT_EQ(read_file(p("b")), bytes);
}

// A way the kernel refuses for a pair of descriptors moves the way on, and
// the bytes still arrive: a file into a pipe goes by sendfile, a pipe into a
// file by read and write. The way given back is kept by the caller.
TEST_F(PlatformCopy, RefusedCopyWayFallsBackOnceAndStays)
{
    std::string bytes(5000, 'q');
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = char(i * 13);
    write_file(p("a"), bytes);
    std::vector<char> buf(2000);

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    int in = plat_open_read(p("a").c_str());
    ASSERT_GE(in, 0);
    CopyWay way = CopyWay::kernel_copy;
    int64_t total = 0, n;
    while ((n = plat_copy_chunk_by(in, pipe_fds[1], buf.data(), 2000, way)) > 0) {
        EXPECT_EQ(way, CopyWay::send_file);
        total += n;
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(total, 5000);
    plat_close(in);
    plat_close(pipe_fds[1]);

    int out = plat_open_write_new(p("b").c_str(), 0600);
    ASSERT_GE(out, 0);
    way = CopyWay::kernel_copy;
    while ((n = plat_copy_chunk_by(pipe_fds[0], out, buf.data(), 2000, way)) > 0)
        EXPECT_EQ(way, CopyWay::read_write);
    EXPECT_EQ(n, 0);
    plat_close(pipe_fds[0]);
    plat_close(out);
    EXPECT_EQ(read_file(p("b")), bytes);
}

TEST_F(PlatformCopy, NewTargetIsNeverOpenedThroughALink)
{
    write_file(p("victim"), "keep");
    ASSERT_EQ(plat_symlink(p("victim").c_str(), p("lnk").c_str()), 0);
    EXPECT_LT(plat_open_write_new(p("lnk").c_str(), 0600), 0);
    EXPECT_EQ(read_file(p("victim")), "keep");
}

// The same calls in a directory at hand and in one deeper than the
// system's path limit, which they reach a piece at a time.
TEST_F(PlatformCopy, LinksFifosRenameRemoveAndTimes)
{
    for (const std::string &base : {dir, make_deep_dirs(dir, "e", 2100) + "/"}) {
        SCOPED_TRACE(base.size());
        auto p = [&](const char *name) { return base + name; };
        ASSERT_EQ(plat_symlink("some/where", p("l").c_str()), 0);
        std::string target;
        ASSERT_EQ(plat_readlink(p("l").c_str(), target), 0);
        EXPECT_EQ(target, "some/where");
        EXPECT_EQ(plat_readlink(p("missing").c_str(), target), ENOENT);

        ASSERT_EQ(plat_mkfifo(p("f").c_str(), 0640), 0);
        FileStatus st;
        ASSERT_EQ(plat_lstat(p("f").c_str(), st), 0);
        EXPECT_TRUE(mode_is_fifo(st.mode));

        write_file(p("x"), "1");
        EXPECT_EQ(plat_rename(p("x").c_str(), p("y").c_str()), 0);
        EXPECT_EQ(plat_exists(p("x").c_str()), 0);
        EXPECT_EQ(plat_chmod(p("y").c_str(), 0604), 0);
        FileStatus times{};
        times.atime = 1000000000;
        times.atime_ns = 123456789;
        times.mtime = 1100000000;
        times.mtime_ns = 987654321;
        EXPECT_EQ(plat_set_times(p("y").c_str(), times, false), 0);
        ASSERT_EQ(plat_stat(p("y").c_str(), st), 0);
        EXPECT_EQ(st.mode & MODE_PERM, 0604u);
        EXPECT_EQ(st.mtime, 1100000000);
        EXPECT_EQ(st.mtime_ns, 987654321);
        EXPECT_EQ(st.atime_ns, 123456789);

        // The link itself gets the times; its target keeps its own.
        ASSERT_EQ(plat_symlink("y", p("ly").c_str()), 0);
        times.mtime = 1200000000;
        EXPECT_EQ(plat_set_times(p("ly").c_str(), times, true), 0);
        EXPECT_EQ(plat_lchown(p("ly").c_str(), plat_uid(), plat_gid()), 0);
        ASSERT_EQ(plat_lstat(p("ly").c_str(), st), 0);
        EXPECT_EQ(st.mtime, 1200000000);
        ASSERT_EQ(plat_stat(p("y").c_str(), st), 0);
        EXPECT_EQ(st.mtime, 1100000000);

        EXPECT_EQ(plat_unlink(p("y").c_str()), 0);
        EXPECT_EQ(plat_unlink(p("y").c_str()), ENOENT);
        ASSERT_EQ(plat_mkdir(p("d").c_str(), 0755), 0);
        EXPECT_EQ(plat_rmdir(p("d").c_str()), 0);
        plat_set_error(EXDEV);
        EXPECT_EQ(plat_last_error(), EXDEV);
        plat_set_error(0);
        EXPECT_EQ(plat_last_error(), 0);

        int fd = plat_open_write_new(p("w").c_str(), 0600);
        ASSERT_GE(fd, 0);
        plat_close(fd);
        EXPECT_EQ(plat_link(p("w").c_str(), p("w2").c_str()), 0);
        EXPECT_EQ(plat_rename_new(p("w2").c_str(), p("w").c_str()), EEXIST);
        fd = plat_open_read(p("w2").c_str());
        EXPECT_GE(fd, 0);
        plat_close(fd);
        PlatDir *listing = plat_open_dir(base.c_str());
        ASSERT_NE(listing, nullptr);
        plat_close_dir(listing);
    }
}

} // namespace
