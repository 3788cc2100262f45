// The file calls the copy and erase engine uses.
#include "fixture.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

class PlatformCopy : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.made()); }
    // Returns a temporary string: p("a").c_str() is valid until the end of the full expression,
    // long enough for a call but not to be kept in a variable.
    std::string p(const char *name) const { return dir + name; }
    ScratchDir scratch{"zel_platcopy_"};
    std::string dir = scratch.path() + "/";
};

TEST_F(PlatformCopy, CopyChunkCopiesInBlocksAndEndsWithZero)
{
    std::string bytes(300000, 'x');
    // The pattern repeats every 256 bytes, and 100000 is no multiple of 256 (160 are left over),
    // so a block written twice or in the wrong place changes the content.
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = char(i * 7);
    write_file(p("a"), bytes);
    PlatFd in, out;
    ASSERT_EQ(plat_open_read(p("a").c_str(), in), 0);
    ASSERT_EQ(plat_open_write_new(p("b").c_str(), 0600, out), 0);
    std::vector<char> buf(100000);
    int64_t total = 0, n;
    // A call may copy less than the buffer holds, so only the upper bound is checked and the sum
    // is taken from n. An error would end the loop too; the total and the bytes read back rule
    // that out.
    while (plat_copy_chunk(in.get(), out.get(), buf.data(), buf.size(), n) == 0 && n > 0) {
        EXPECT_LE(n, 100000);
        total += n;
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(in.close(), 0);
    // Closing can report a write error that came late, so its answer counts as part of the copy.
    // The file is read back only after it.
    EXPECT_EQ(out.close(), 0);
    EXPECT_EQ(total, 300000);
    EXPECT_EQ(read_file(p("b")), bytes);
}

// A way the kernel refuses for a pair of descriptors moves the way on, and
// the bytes still arrive: a file into a pipe goes by sendfile, a pipe into a
// file by read and write. The way given back is kept by the caller.
TEST_F(PlatformCopy, RefusedCopyWayFallsBackOnceAndStays)
{
    // Small enough to fit into the pipe as a whole. Nobody reads while it is being filled, so
    // content larger than the pipe's buffer would block the test for good.
    std::string bytes(5000, 'q');
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = char(i * 13);
    write_file(p("a"), bytes);
    std::vector<char> buf(2000);

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    PlatFd from_pipe(pipe_fds[0]), to_pipe(pipe_fds[1]);
    PlatFd in;
    ASSERT_EQ(plat_open_read(p("a").c_str(), in), 0);
    // Goes in and comes back: the first call finds that this way does not work for a pipe, changes
    // it and still copies, and the next calls start with the changed value.
    CopyWay way = CopyWay::kernel_copy;
    int64_t total = 0, n;
    // With 2000 bytes a call at most, 5000 need three calls or more and a last one that gives 0.
    while (plat_copy_chunk_by(in.get(), to_pipe.get(), buf.data(), 2000, way, n) == 0 && n > 0) {
        EXPECT_EQ(way, CopyWay::send_file);
        total += n;
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(total, 5000);
    in.close();
    // The writing end must be closed before the pipe is drained. While it is open, a read from the
    // empty pipe waits for more and the loop below would not see the end.
    to_pipe.close();

    PlatFd out;
    ASSERT_EQ(plat_open_write_new(p("b").c_str(), 0600, out), 0);
    // Set back by hand, since a way belongs to one pair of descriptors. This time two ways are
    // refused within the first call, so read_write is seen from the first round on.
    way = CopyWay::kernel_copy;
    while (plat_copy_chunk_by(from_pipe.get(), out.get(), buf.data(), 2000, way, n) == 0 && n > 0)
        EXPECT_EQ(way, CopyWay::read_write);
    EXPECT_EQ(n, 0);
    from_pipe.close();
    out.close();
    EXPECT_EQ(read_file(p("b")), bytes);
}

// A descriptor is closed by its last owner, and only then; one released
// is the caller's.
TEST_F(PlatformCopy, DescriptorsAreClosedByTheirOwner)
{
    // Checked when compiling: two copies would both close the same number, and the second close
    // could hit a file opened in between.
    static_assert(!std::is_copy_constructible_v<PlatFd> && !std::is_copy_assignable_v<PlatFd>);
    write_file(p("a"), "x");
    FileStatus st;
    PlatFd first;
    ASSERT_EQ(plat_open_read(p("a").c_str(), first), 0);
    // The bare number is kept to ask the system about it after the owners are gone. Nothing may
    // open a file between a close and its check, since the system gives out the lowest free number
    // again.
    int raw = first.get();
    PlatFd second(std::move(first));
    EXPECT_FALSE(first.is_open());
    EXPECT_EQ(second.get(), raw);
    {
        PlatFd last(std::move(second));
        EXPECT_EQ(plat_fstat(raw, st), 0);
    }
    EXPECT_EQ(plat_fstat(raw, st), EBADF) << "closed with its last owner";

    PlatFd a, b;
    ASSERT_EQ(plat_open_read(p("a").c_str(), a), 0);
    ASSERT_EQ(plat_open_read(p("a").c_str(), b), 0);
    int old = a.get(), moved = b.get();
    // The target held a file of its own, which has to be closed here or its descriptor would be
    // lost. The number then moves over unchanged.
    a = std::move(b);
    EXPECT_EQ(plat_fstat(old, st), EBADF) << "the one replaced is closed";
    EXPECT_EQ(a.get(), moved);

    // From here on no object closes the descriptor, until again takes it over.
    int loose = a.release();
    EXPECT_FALSE(a.is_open());
    EXPECT_EQ(plat_fstat(loose, st), 0) << "released, not closed";
    PlatFd again(loose);
    EXPECT_EQ(again.close(), 0);
    EXPECT_EQ(plat_fstat(loose, st), EBADF);
    // A second close does nothing and answers 0, so closing by hand and the destructor do not get
    // in each other's way.
    EXPECT_EQ(again.close(), 0) << "nothing left to close";
}

// Every open call answers the system's reason, and holds nothing then.
TEST_F(PlatformCopy, OpenCallsGiveTheSystemsReason)
{
    write_file(p("file"), "x");
    ASSERT_EQ(plat_mkdir(p("dir").c_str(), 0755), 0);
    ASSERT_EQ(plat_mkfifo(p("fifo").c_str(), 0600), 0);
    ASSERT_EQ(plat_symlink(p("dir").c_str(), p("link").c_str()), 0);
    PlatFd here;
    // The calls that take a directory descriptor and a bare name work relative to this one.
    ASSERT_EQ(plat_open_list(dir.c_str(), here), 0);
    int64_t size;
    // std::function is needed because the lambdas capture here, size and the fixture, which a
    // function pointer cannot hold. The rows with links expect ENOTDIR although the link leads to
    // a directory: these calls do not follow it. A FIFO answers EINVAL and does not block.
    struct Row {
        const char *name;
        std::function<int(PlatFd &)> open;
        int err;
    } rows[] = {
        {"read, missing", [&](PlatFd &fd) { return plat_open_read(p("missing").c_str(), fd); }, ENOENT},
        {"write, missing directory",
         [&](PlatFd &fd) { return plat_open_write_new(p("no/f").c_str(), 0600, fd); }, ENOENT},
        {"name directory, a file", [&](PlatFd &fd) { return plat_open_dir_fd(p("file").c_str(), fd); },
         ENOTDIR},
        {"list, missing", [&](PlatFd &fd) { return plat_open_list(p("missing").c_str(), fd); }, ENOENT},
        {"subdirectory through a link", [&](PlatFd &fd) { return plat_open_subdir(here.get(), "link", fd); },
         ENOTDIR},
        {"directory to read, a link", [&](PlatFd &fd) { return plat_open_dir_read(p("link").c_str(), fd); },
         ENOTDIR},
        {"read at, missing", [&](PlatFd &fd) { return plat_open_read_at(here.get(), "missing", fd); },
         ENOENT},
        {"new at, taken", [&](PlatFd &fd) { return plat_open_new_at(here.get(), "file", 0600, fd); }, EEXIST},
        {"write at, a directory",
         [&](PlatFd &fd) { return plat_open_write_new_at(here.get(), "dir", 0600, fd); }, EISDIR},
        {"regular, a directory",
         [&](PlatFd &fd) { return plat_open_regular(p("dir").c_str(), false, fd, size); }, EINVAL},
        {"regular, a FIFO",
         [&](PlatFd &fd) { return plat_open_regular(p("fifo").c_str(), false, fd, size); }, EINVAL},
    };
    for (const Row &r : rows) {
        PlatFd fd;
        EXPECT_EQ(r.open(fd), r.err) << r.name;
        EXPECT_FALSE(fd.is_open()) << r.name;
    }
    // Left without a value on purpose of the checks below: a failed call has to write null into
    // it. After a success the caller closes the stream.
    FILE *f;
    EXPECT_EQ(plat_open_file_at(here.get(), "fifo", f), EINVAL);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(plat_open_file_at(here.get(), "file", f), 0);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(plat_open_stream(p("missing").c_str(), "rb", f), ENOENT);
    EXPECT_EQ(f, nullptr);
}

TEST_F(PlatformCopy, NewTargetIsNeverOpenedThroughALink)
{
    write_file(p("victim"), "keep");
    ASSERT_EQ(plat_symlink(p("victim").c_str(), p("lnk").c_str()), 0);
    PlatFd fd;
    // The link is refused with ELOOP. The victim's content shows that it was not emptied either,
    // as an open that follows the link and truncates would have done.
    EXPECT_EQ(plat_open_write_new(p("lnk").c_str(), 0600, fd), ELOOP);
    EXPECT_FALSE(fd.is_open());
    EXPECT_EQ(read_file(p("victim")), "keep");
}

// The same calls in a directory at hand and in one deeper than the
// system's path limit, which they reach a piece at a time.
TEST_F(PlatformCopy, LinksFifosRenameRemoveAndTimes)
{
    for (const std::string &base : {dir, make_deep_dirs(dir, "e", 2100) + "/"}) {
        // Adds the length of the base to a failure message, which tells the two rounds apart.
        SCOPED_TRACE(base.size());
        // Hides the fixture's function of the same name, so that the body below works in base and
        // not in dir.
        auto p = [&](const char *name) { return base + name; };
        // A link stores its text as given; the target does not exist and plat_readlink has to
        // return the same words.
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
        // The last argument chooses what is changed: false follows a link, true changes the link
        // itself. Both times are expected back to the nanosecond, so the file system has to store
        // them that finely.
        EXPECT_EQ(plat_set_times(p("y").c_str(), times, false), 0);
        ASSERT_EQ(plat_stat(p("y").c_str(), st), 0);
        EXPECT_EQ(st.mode & MODE_PERM, 0604u);
        EXPECT_EQ(st.mtime, 1100000000);
        EXPECT_EQ(st.mtime_ns, 987654321);
        EXPECT_EQ(st.atime_ns, 123456789);

        // The link itself gets the times; its target keeps its own.
        ASSERT_EQ(plat_symlink("y", p("ly").c_str()), 0);
        // Only this value differs from the first call, so the link must show 1200000000 while y
        // still has 1100000000.
        times.mtime = 1200000000;
        EXPECT_EQ(plat_set_times(p("ly").c_str(), times, true), 0);
        // Giving the link to its present owner and group needs no special rights, so the test also
        // passes for an ordinary user.
        EXPECT_EQ(plat_lchown(p("ly").c_str(), plat_uid(), plat_gid()), 0);
        ASSERT_EQ(plat_lstat(p("ly").c_str(), st), 0);
        EXPECT_EQ(st.mtime, 1200000000);
        ASSERT_EQ(plat_stat(p("y").c_str(), st), 0);
        EXPECT_EQ(st.mtime, 1100000000);

        EXPECT_EQ(plat_unlink(p("y").c_str()), 0);
        EXPECT_EQ(plat_unlink(p("y").c_str()), ENOENT);
        ASSERT_EQ(plat_mkdir(p("d").c_str(), 0755), 0);
        EXPECT_EQ(plat_rmdir(p("d").c_str()), 0);

        PlatFd fd;
        ASSERT_EQ(plat_open_write_new(p("w").c_str(), 0600, fd), 0);
        EXPECT_EQ(fd.close(), 0);
        EXPECT_EQ(plat_link(p("w").c_str(), p("w2").c_str()), 0);
        // Both names belong to the same file, a case in which a plain rename succeeds and does
        // nothing. This call must still answer EEXIST, and w2 can be opened afterwards.
        EXPECT_EQ(plat_rename_new(p("w2").c_str(), p("w").c_str()), EEXIST);
        EXPECT_EQ(plat_open_read(p("w2").c_str(), fd), 0);
        EXPECT_TRUE(fd.is_open());
        // fd still holds w2 from the call before. A failed open leaves it empty, so a caller
        // cannot go on with the earlier file by mistake.
        EXPECT_EQ(plat_open_read(p("missing").c_str(), fd), ENOENT);
        EXPECT_FALSE(fd.is_open());
        PlatDir *listing;
        ASSERT_EQ(plat_open_dir(base.c_str(), listing), 0);
        ASSERT_NE(listing, nullptr);
        plat_close_dir(listing);
        EXPECT_EQ(plat_open_dir(p("missing").c_str(), listing), ENOENT);
        EXPECT_EQ(listing, nullptr);
    }
}

} // namespace
