// The copy, move, erase and size engines seen through their hook: every
// question and report is counted and answered by the test; no console is
// open, so an engine that tried to draw would have nothing to draw on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "fixture.h"
#include "platform.h"
#include "program_state.h"
#include "zelcopy.h"
#include "zelopt.h"
#include "zelsizes.h"

namespace fs = std::filesystem;

namespace {

// Counts every call and answers from what the test sets.
struct CountingHook : OpHook {
    int cancels = 0, cancel_after = -1;
    int progress_calls = 0;
    std::map<Step, int> steps;
    std::vector<std::string> error_paths;
    std::vector<Fault> error_kinds;
    std::vector<int> error_numbers; // the system errors the questions were given
    std::function<Answer(Fault, const char *)> on_error = [](Fault, const char *) { return Answer::skip; };
    int overwrites = 0;
    Overwrite overwrite_answer = Overwrite::no;
    int no_spaces = 0;

    bool cancel() override { return ++cancels == cancel_after; }
    std::function<void()> on_progress;
    void progress(double, double, double, double) override
    {
        progress_calls++;
        if (on_progress)
            on_progress();
    }
    void step(Step what, const char *, const char *, double) override { steps[what]++; }
    Answer error(Fault kind, const char *path, int err) override
    {
        error_paths.push_back(path);
        error_kinds.push_back(kind);
        error_numbers.push_back(err);
        return on_error(kind, path);
    }
    Overwrite overwrite(const char *, const FileStatus &, const char *, const FileStatus &) override
    {
        overwrites++;
        return overwrite_answer;
    }
    Answer no_space(const char *, double, double) override
    {
        no_spaces++;
        return Answer::skip;
    }
};

// A Unix socket: a special file no copy can recreate, for any user.
void make_socket(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    close(fd);
}

class Engine : public testing::Test {
protected:
    ScratchDir scratch{"zel_engine_"};
    std::string root, src, dst;
    CountingHook hook;
    CopyState state{};

    void SetUp() override
    {
        reset_program_state();
        ASSERT_TRUE(scratch.made());
        root = scratch.path() + "/";
        src = root + "src";
        dst = root + "dst";
        fs::create_directories(src + "/b");
        fs::create_directories(dst);
        write_file(src + "/f1", "one");
        write_file(src + "/b/f2", "two");
        state.hook = &hook;
        ASSERT_TRUE(copy_buff_acquire());
    }
    void TearDown() override
    {
        copy_buff_release();
    }
};

// A failing entry inside a copied tree is asked about once per try; Skip
// leaves the rest copied and the tree incomplete (so a move keeps its
// source), Abort stops the run, Try again asks again.
TEST_F(Engine, FailingEntryInATreeIsAskedThroughTheHook)
{
    make_socket(src + "/b/sock");
    const std::string bad = dst + "/a/b/sock";
    struct Row {
        const char *name;
        std::vector<Answer> answers;
        CopyResult result;
        size_t questions;
        bool rest_copied;
    } rows[] = {
        {"skip", {Answer::skip}, CR_OK, 1, true},
        {"retry then skip", {Answer::retry, Answer::retry, Answer::skip}, CR_OK, 3, true},
        {"abort", {Answer::abort}, CR_ABORTED, 1, false},
    };
    for (const Row &r : rows) {
        fs::remove_all(dst + "/a");
        hook = CountingHook{};
        state = CopyState{};
        state.hook = &hook;
        size_t n = 0;
        hook.on_error = [&](Fault, const char *) { return r.answers[std::min(n++, r.answers.size() - 1)]; };
        EXPECT_EQ(copy_dir(src.c_str(), (dst + "/a").c_str(), state), r.result) << r.name;
        EXPECT_EQ(hook.error_paths.size(), r.questions) << r.name;
        for (size_t i = 0; i < hook.error_paths.size(); i++) {
            EXPECT_EQ(hook.error_paths[i], bad) << r.name;
            EXPECT_EQ(hook.error_kinds[i], Fault::copy_entry) << r.name;
            EXPECT_EQ(hook.error_numbers[i], ENOTSUP) << r.name;
        }
        EXPECT_FALSE(fs::exists(bad)) << r.name;
        if (r.rest_copied) {
            EXPECT_EQ(read_file(dst + "/a/f1"), "one") << r.name;
            EXPECT_EQ(read_file(dst + "/a/b/f2"), "two") << r.name;
        }
        EXPECT_GE(hook.steps[Step::copy_to], 1) << r.name;
    }

    // A move to another file system that skipped an entry keeps the whole
    // source.
    ScratchDir other_fs("zel_engine_", "/dev/shm");
    if (!other_fs.made())
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string &other = other_fs.path();
    if (!drives_differ(src.c_str(), (std::string(other) + "/a").c_str())) {
        GTEST_SKIP() << "/dev/shm is on the same file system";
    }
    hook = CountingHook{};
    state = CopyState{};
    state.hook = &hook;
    EXPECT_EQ(move_dir(src.c_str(), (std::string(other) + "/a").c_str(), state), CR_SKIPPED);
    EXPECT_EQ(read_file(src + "/b/f2"), "two");
    EXPECT_TRUE(fs::exists(src + "/b/sock"));
    EXPECT_EQ(read_file(std::string(other) + "/a/b/f2"), "two");
}

// A target directory that cannot be made (a file is in its way) is asked
// about as such; going on, its contents fail one by one and so does the
// directory at its end, and the file in the way keeps its mode.
TEST_F(Engine, DirectoryThatCannotBeMadeAsksCreateThenEachEntry)
{
    fs::create_directories(dst + "/a");
    write_file(dst + "/a/b", "in the way");
    fs::permissions(dst + "/a/b", fs::perms(0640));
    hook.on_error = [](Fault kind, const char *) {
        return kind == Fault::create_dir ? Answer::go_on : Answer::skip;
    };
    EXPECT_EQ(copy_dir(src.c_str(), (dst + "/a").c_str(), state), CR_OK);
    ASSERT_EQ(hook.error_kinds.size(), 3u);
    EXPECT_EQ(hook.error_kinds[0], Fault::create_dir);
    EXPECT_EQ(hook.error_paths[0], dst + "/a/b");
    EXPECT_EQ(hook.error_kinds[1], Fault::copy_entry);
    EXPECT_EQ(hook.error_paths[1], dst + "/a/b/f2");
    EXPECT_EQ(hook.error_kinds[2], Fault::copy_entry);
    EXPECT_EQ(hook.error_paths[2], dst + "/a/b");
    // The reasons: the name is taken, no directory holds the entry, and
    // the directory's own failure again at its end.
    EXPECT_EQ(hook.error_numbers, (std::vector<int>{EEXIST, ENOTDIR, EEXIST}));
    EXPECT_EQ(read_file(dst + "/a/b"), "in the way");
    EXPECT_EQ(fs::status(dst + "/a/b").permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(read_file(dst + "/a/f1"), "one");

    // Abort at the create question ends the run there.
    hook = CountingHook{};
    hook.on_error = [](Fault, const char *) { return Answer::abort; };
    state = CopyState{};
    state.hook = &hook;
    EXPECT_EQ(copy_dir(src.c_str(), (dst + "/a").c_str(), state), CR_ABORTED);
    EXPECT_EQ(hook.error_kinds.size(), 1u);
    EXPECT_EQ(state.abort, 1);
}

// The overwrite answers and the mode they leave for the rest of the run,
// over two files whose targets exist and are older.
TEST_F(Engine, OverwriteAnswersAndTheModeTheyLeave)
{
    fs::remove_all(src + "/b");
    write_file(src + "/f2", "two");
    struct Row {
        Overwrite answer;
        int questions;
        int replaced;
        CopyResult result;
        int mode;
    } rows[] = {
        {Overwrite::yes, 2, 2, CR_OK, OM_ASK},
        {Overwrite::no, 2, 0, CR_OK, OM_ASK},
        {Overwrite::always, 1, 2, CR_OK, OM_ALWAYS},
        {Overwrite::never, 1, 0, CR_OK, OM_NEVER},
        {Overwrite::if_newer, 2, 2, CR_OK, OM_ASK},
        // This target stays; the next, newer source replaces its target unasked.
        {Overwrite::always_if_newer, 1, 1, CR_OK, OM_IF_NEWER},
        {Overwrite::abort, 1, 0, CR_ABORTED, OM_ASK},
    };
    for (const Row &r : rows) {
        fs::remove_all(dst + "/a");
        fs::create_directories(dst + "/a");
        for (const char *n : {"/f1", "/f2"}) {
            write_file(dst + "/a" + n, "old");
            fs::last_write_time(dst + "/a" + n, fs::file_time_type::clock::now() - std::chrono::hours(48));
        }
        hook = CountingHook{};
        hook.overwrite_answer = r.answer;
        state = CopyState{};
        state.hook = &hook;
        EXPECT_EQ(copy_dir(src.c_str(), (dst + "/a").c_str(), state), r.result) << int(r.answer);
        EXPECT_EQ(hook.overwrites, r.questions) << int(r.answer);
        int replaced = (read_file(dst + "/a/f1") != "old") + (read_file(dst + "/a/f2") != "old");
        EXPECT_EQ(replaced, r.replaced) << int(r.answer);
        EXPECT_EQ(state.over_mode, r.mode) << int(r.answer);
    }
}

// A stop asked for in the middle of a file: the run ends, and no partial
// file stays under the target's name.
TEST_F(Engine, CancelStopsTheCopyAndLeavesNoPartialFile)
{
    std::string big(3 * COPY_BUFF_SIZE + 5, 'x');
    write_file(src + "/big", big);
    hook.cancel_after = 3;
    EXPECT_EQ(copy_file((src + "/big").c_str(), (dst + "/big").c_str(), state), CR_ABORTED);
    EXPECT_EQ(state.abort, 1);
    EXPECT_FALSE(fs::exists(dst + "/big"));
    EXPECT_GE(hook.progress_calls, 1);

    hook = CountingHook{};
    state = CopyState{};
    state.hook = &hook;
    EXPECT_EQ(copy_file((src + "/big").c_str(), (dst + "/big").c_str(), state), CR_OK);
    EXPECT_EQ(read_file(dst + "/big"), big);
    EXPECT_EQ(state.done_bytes, double(big.size()));
}

// The per-file free-space question comes through the hook, and Skip keeps
// the old target.
TEST_F(Engine, NoSpaceQuestionSkipsTheFile)
{
    hook.overwrite_answer = Overwrite::yes;
    // A sparse source larger than any file system here has free.
    std::string huge = src + "/huge";
    int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(1) << 42), 0) << "a sparse file of 4 TiB";
    close(fd);
    write_file(dst + "/huge", "old");
    EXPECT_EQ(copy_file(huge.c_str(), (dst + "/huge").c_str(), state), CR_SKIPPED);
    EXPECT_EQ(hook.no_spaces, 1);
    EXPECT_EQ(read_file(dst + "/huge"), "old");
}

// Free space is counted down per target directory as files go in: files that
// fit one by one but not together bring the question at the first that no
// longer fits, and the files before it are copied without one.
TEST_F(Engine, FreeSpaceIsCountedDownAcrossTheFilesOfADirectory)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    std::string small = root + "small";
    fs::create_directories(small);
    if (std::system(("mount -t tmpfs -o size=1m tmpfs '" + small + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    std::string part(300 * 1024, 'p');
    for (const char *n : {"p1", "p2", "p3", "p4"})
        write_file(src + "/" + n, part);
    int copied = 0;
    for (const char *n : {"p1", "p2", "p3", "p4"})
        copied += copy_file((src + "/" + n).c_str(), (small + "/" + n).c_str(), state) == CR_OK;
    std::system(("umount '" + small + "'").c_str());
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(hook.no_spaces, 1);
    EXPECT_TRUE(hook.error_paths.empty());
}

// Erasing a tree: a step that fails is asked about through the hook; a
// skipped entry leaves its directories behind, Abort stops at once, and
// Try again after the cause is gone finishes the tree.
TEST_F(Engine, EraseTreeAsksForEachFailedStep)
{
    if (plat_uid() != 0)
        GTEST_SKIP() << "needs root and chattr to make a file that cannot be removed";
    struct Row {
        const char *name;
        Answer answer;
        CopyResult result;
        size_t questions;
    } rows[] = {
        {"skip", Answer::skip, CR_ERROR, 2},   // the file, then its directory
        {"abort", Answer::abort, CR_ABORTED, 1},
        {"retry", Answer::retry, CR_OK, 1}, // the test lifts the flag first
    };
    for (const Row &r : rows) {
        std::string tree = root + "tree";
        fs::create_directories(tree + "/low");
        write_file(tree + "/low/stuck", "s");
        write_file(tree + "/low/free", "f");
        write_file(tree + "/top", "t");
        if (std::system(("chattr +i '" + tree + "/low/stuck' 2>/dev/null").c_str()) != 0) {
            GTEST_SKIP() << "no immutable flag on this file system";
        }
        hook = CountingHook{};
        hook.on_error = [&](Fault kind, const char *path) {
            EXPECT_EQ(kind, Fault::erase_entry);
            if (r.answer == Answer::retry)
                std::system(("chattr -i '" + std::string(path) + "'").c_str());
            return r.answer;
        };
        double freed = 0;
        EXPECT_EQ(erase_tree(tree.c_str(), &freed, hook), r.result) << r.name;
        ASSERT_EQ(hook.error_paths.size(), r.questions) << r.name;
        EXPECT_EQ(hook.error_paths[0], tree + "/low/stuck") << r.name;
        EXPECT_EQ(hook.error_numbers[0], EPERM) << r.name;
        if (r.answer == Answer::skip) {
            EXPECT_EQ(hook.error_paths[1], tree + "/low") << r.name;
            EXPECT_EQ(hook.error_numbers[1], ENOTEMPTY) << r.name;
            EXPECT_FALSE(fs::exists(tree + "/low/free")) << r.name;
            EXPECT_FALSE(fs::exists(tree + "/top")) << r.name;
        }
        if (r.answer == Answer::retry) {
            EXPECT_FALSE(fs::exists(tree)) << r.name;
        }
        EXPECT_GE(hook.steps[Step::erase_entry], 1) << r.name;
        std::system(("chattr -R -i '" + tree + "' 2>/dev/null; rm -rf '" + tree + "'").c_str());
    }
}

// A file with other names is removed without its attributes being cleared
// first: the names that stay keep read-only and the stored flags.
TEST_F(Engine, EraseLeavesTheAttributesOfOtherHardLinks)
{
    std::string tree = root + "tree";
    fs::create_directories(tree);
    write_file(tree + "/x", "shared");
    fs::create_hard_link(tree + "/x", root + "kept");
    bool flags = plat_set_attrs((tree + "/x").c_str(), ATTR_SYSTEM) == 0;
    fs::permissions(tree + "/x", fs::perms(0444));
    EXPECT_EQ(erase_tree(tree.c_str(), nullptr, hook), 0);
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(fs::status(root + "kept").permissions() & fs::perms::all, fs::perms(0444));
    unsigned attrs = 0;
    if (flags) {
        ASSERT_EQ(plat_get_attrs((root + "kept").c_str(), attrs), 0);
        EXPECT_TRUE(attrs & ATTR_SYSTEM);
    }
    EXPECT_EQ(read_file(root + "kept"), "shared");

    // A file with one name has its flags cleared and goes as well.
    write_file(root + "single", "s");
    fs::permissions(root + "single", fs::perms(0444));
    EXPECT_EQ(erase_file((root + "single").c_str(), nullptr), 0);
    EXPECT_FALSE(fs::exists(root + "single"));
}

// Directory sizes: one report per directory, the sum of the files below,
// and -1 when the hook says stop.
TEST_F(Engine, DirSizeReportsEachDirectoryAndStops)
{
    fs::create_directories(src + "/b/c");
    write_file(src + "/b/c/f3", "three");
    EXPECT_EQ(dir_size(src.c_str(), hook), 3 + 3 + 5);
    EXPECT_EQ(hook.steps[Step::sized_dir], 3); // b/c, b and the root

    hook = CountingHook{};
    hook.cancel_after = 2;
    EXPECT_EQ(dir_size(src.c_str(), hook), -1);
}

// A tree deeper than the system's path limit, through every engine that
// walks it: its size counts the file at the bottom, a copy and a move to
// another file system reach the bottom, and erase removes it whole.
TEST_F(Engine, TreeDeeperThanThePathLimit)
{
    std::string bottom = make_deep_dirs(src, "d", 2100), below = bottom.substr(src.size());
    write_file(bottom + "/leaf", "12345");
    ASSERT_GT(bottom.size(), 4096u);

    EXPECT_EQ(dir_size((src + "/d").c_str(), hook), 5);
    EXPECT_EQ(copy_dir((src + "/d").c_str(), (dst + "/d").c_str(), state), CR_OK);
    EXPECT_EQ(read_file(dst + below + "/leaf"), "12345");
    EXPECT_EQ(erase_tree((dst + "/d").c_str(), nullptr, hook), 0);
    EXPECT_FALSE(path_exists(dst + "/d"));

    char other[] = "/dev/shm/zel_engine_XXXXXX";
    if (mkdtemp(other) && drives_differ(src.c_str(), other)) {
        EXPECT_EQ(move_dir((src + "/d").c_str(), (std::string(other) + "/d").c_str(), state), CR_OK);
        EXPECT_EQ(read_file(other + below + "/leaf"), "12345");
        EXPECT_FALSE(path_exists(src + "/d"));
    }
    std::system(("rm -rf '" + std::string(other) + "' '" + src + "/d'").c_str());
    EXPECT_EQ(hook.error_paths.size(), 0u) << "questions asked";
}

// A move to another file system whose target directory is removed while
// the file is copied: the bytes went into a file that has no name any more,
// so the source stays and the move reports the failure. The same for a
// tree whose target goes away.
TEST_F(Engine, MoveKeepsTheSourceWhenTheTargetVanishesMeanwhile)
{
    ScratchDir other_fs("zel_engine_", "/dev/shm");
    if (!other_fs.made())
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string &other = other_fs.path();
    std::string target_dir = std::string(other) + "/in";
    fs::create_directories(target_dir);
    if (!drives_differ(src.c_str(), target_dir.c_str())) {
        GTEST_SKIP() << "/dev/shm is on the same file system";
    }
    std::string big(3 * COPY_BUFF_SIZE, 'm');
    write_file(src + "/big", big);
    hook.on_progress = [&] { fs::remove_all(target_dir); };
    EXPECT_EQ(move_file((src + "/big").c_str(), (target_dir + "/big").c_str(), state), CR_ERROR);
    EXPECT_EQ(read_file(src + "/big"), big);
    EXPECT_FALSE(fs::exists(target_dir + "/big"));

    // A tree: the target tree goes while its last file is written.
    hook = CountingHook{};
    state = CopyState{};
    state.hook = &hook;
    fs::remove(src + "/big");
    std::string tree_target = std::string(other) + "/tree";
    hook.on_progress = [&] { fs::remove_all(tree_target); };
    hook.on_error = [](Fault, const char *) { return Answer::abort; };
    EXPECT_NE(move_dir(src.c_str(), tree_target.c_str(), state), CR_OK);
    EXPECT_EQ(read_file(src + "/f1"), "one");
    EXPECT_EQ(read_file(src + "/b/f2"), "two");
}

// Escape during a move across file systems stops it as a stop: the source
// stays, no partial target is left, and no failure (with a system error
// that reads "Success") is reported.
TEST_F(Engine, CancelledMoveAcrossFileSystemsIsAStopNotAFailure)
{
    ScratchDir other_fs("zel_engine_", "/dev/shm");
    if (!other_fs.made())
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string &other = other_fs.path();
    std::string target = std::string(other) + "/big";
    if (!drives_differ(src.c_str(), other.c_str())) {
        GTEST_SKIP() << "/dev/shm is on the same file system";
    }
    std::string big(3 * COPY_BUFF_SIZE, 'c');
    write_file(src + "/big", big);
    hook.cancel_after = 2;
    EXPECT_EQ(move_file((src + "/big").c_str(), target.c_str(), state), CR_ABORTED);
    EXPECT_EQ(read_file(src + "/big"), big);
    EXPECT_FALSE(fs::exists(target));
}

// A stop asked for once every byte of a file is copied (its size a
// multiple of the copy buffer, or nothing at all) keeps that complete copy:
// a target is only removed when fewer bytes than its size arrived.
TEST_F(Engine, StopAfterTheLastBlockKeepsTheCompleteCopy)
{
    struct Row {
        const char *name;
        size_t size;
        int cancel_after;
    } rows[] = {
        {"one whole buffer", COPY_BUFF_SIZE, 2},
        {"two whole buffers", 2 * COPY_BUFF_SIZE, 3},
        {"empty", 0, 1},
    };
    for (const Row &r : rows) {
        std::string data(r.size, 'w');
        write_file(src + "/whole", data);
        fs::remove(dst + "/whole");
        hook = CountingHook{};
        hook.cancel_after = r.cancel_after;
        state = CopyState{};
        state.hook = &hook;
        EXPECT_EQ(copy_file((src + "/whole").c_str(), (dst + "/whole").c_str(), state), CR_OK) << r.name;
        EXPECT_EQ(read_file(dst + "/whole"), data) << r.name;
        EXPECT_TRUE(fs::exists(dst + "/whole")) << r.name;
    }
}

// A copy ends where reading the source ends, whatever size its status gave:
// a sysfs file that says 4096 bytes and holds a few, or a file cut short
// while it is copied (plain, or sparse with the cut inside its data), is
// copied as the bytes read, never padded with zeros up to the old size.
TEST_F(Engine, CopyEndsWhereReadingEnds)
{
    constexpr size_t MIB = COPY_BUFF_SIZE;
    const std::string sysfs = "/sys/devices/system/cpu/online";
    struct Row {
        const char *name;
        std::string source;
        std::function<void(const std::string &)> make; // null: a file as it is
        size_t cut_to;                                 // on the first block
    } rows[] = {
        {"status larger than its bytes", sysfs, nullptr, 0},
        {"plain, cut while copied", src + "/plain",
         [](const std::string &p) { write_file(p, std::string(3 * MIB, 'p')); }, MIB + MIB / 2},
        {"sparse, cut inside its data", src + "/sparse",
         [](const std::string &p) {
             write_file(p, std::string(2 * MIB, 's'));
             fs::resize_file(p, 3 * MIB);
         },
         MIB + MIB / 2},
    };
    for (const Row &r : rows) {
        if (r.make)
            r.make(r.source);
        struct stat st{};
        bool says_more = ::stat(r.source.c_str(), &st) == 0 && size_t(st.st_size) > read_file(r.source).size();
        if (!r.make && !says_more)
            continue; // no sysfs here, or one whose status tells the true size
        hook = CountingHook{};
        hook.on_progress = [&, cut = r.cut_to, done = false]() mutable {
            if (cut && !done)
                fs::resize_file(r.source, cut);
            done = true;
        };
        state = CopyState{};
        state.hook = &hook;
        std::string target = dst + "/copy";
        fs::remove(target);
        EXPECT_EQ(copy_file(r.source.c_str(), target.c_str(), state), CR_OK) << r.name;
        std::string bytes = read_file(r.source);
        EXPECT_FALSE(bytes.empty()) << r.name;
        std::error_code none;
        EXPECT_EQ(fs::file_size(target, none), bytes.size()) << r.name;
        EXPECT_TRUE(read_file(target) == bytes) << r.name << ": the bytes differ";
        EXPECT_EQ(state.copied_bytes, double(bytes.size())) << r.name;
    }
}

// A copy keeps what cp -a keeps: extended attributes (the stored flags and
// ACLs among them), hard links inside the copied tree, and holes.
TEST_F(Engine, CopyKeepsAttributesLinksAndHoles)
{
    // Two names of one file, a third name outside the tree.
    write_file(src + "/b/shared", "one inode");
    fs::create_hard_link(src + "/b/shared", src + "/also");
    fs::create_hard_link(src + "/b/shared", root + "outside");
    // A file of 8 MiB with 3 bytes of data in its middle.
    {
        int fd = ::open((src + "/sparse").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "mid", 3, 4 << 20), 3);
        ASSERT_EQ(ftruncate(fd, 8 << 20), 0);
        close(fd);
    }
    bool xattrs = setxattr((src + "/f1").c_str(), "user.note", "kept", 4, 0) == 0;
    fs::permissions(src + "/f1", fs::perms(0444));

    ASSERT_EQ(copy_dir(src.c_str(), (dst + "/t").c_str(), state), CR_OK);

    struct stat a{}, b{}, o{};
    ASSERT_EQ(::stat((dst + "/t/b/shared").c_str(), &a), 0);
    ASSERT_EQ(::stat((dst + "/t/also").c_str(), &b), 0);
    ASSERT_EQ(::stat((root + "outside").c_str(), &o), 0);
    EXPECT_EQ(a.st_ino, b.st_ino) << "hard links inside the tree stay links";
    EXPECT_NE(a.st_ino, o.st_ino);
    EXPECT_EQ(read_file(dst + "/t/also"), "one inode");

    struct stat sp{};
    ASSERT_EQ(::stat((dst + "/t/sparse").c_str(), &sp), 0);
    EXPECT_EQ(sp.st_size, 8 << 20);
    EXPECT_LT(sp.st_blocks * 512, 1 << 20) << "the holes stay holes";
    std::string data = read_file(dst + "/t/sparse");
    EXPECT_EQ(data.substr(4 << 20, 3), "mid");
    EXPECT_EQ(data.find_first_not_of('\0'), size_t(4 << 20));

    if (xattrs) {
        char value[16] = {};
        EXPECT_EQ(getxattr((dst + "/t/f1").c_str(), "user.note", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
    EXPECT_EQ(fs::status(dst + "/t/f1").permissions() & fs::perms::all, fs::perms(0444));
    if (std::system("command -v setfacl >/dev/null 2>&1") == 0 &&
        std::system(("setfacl -m u:nobody:r '" + src + "/b/f2' 2>/dev/null").c_str()) == 0) {
        ASSERT_EQ(copy_file((src + "/b/f2").c_str(), (dst + "/acl").c_str(), state), CR_OK);
        EXPECT_EQ(std::system(("getfacl -c '" + dst + "/acl' | grep -q '^user:nobody:r'").c_str()), 0);
    }
}

// A directory the copy made holds only what the copy put there, so its
// files are made without a look for an old target; a name that appears
// there meanwhile is still never replaced without the question.
TEST_F(Engine, NameThatAppearsInAMadeDirectoryIsStillAsked)
{
    struct AppearingHook : CountingHook {
        std::string appear;
        void step(Step what, const char *path, const char *t, double b) override
        {
            if (what == Step::copy_to && path == appear)
                write_file(appear, "theirs");
            CountingHook::step(what, path, t, b);
        }
    } appearing;
    appearing.appear = dst + "/t/b/f2";
    appearing.overwrite_answer = Overwrite::no;
    state.hook = &appearing;
    ASSERT_EQ(copy_dir(src.c_str(), (dst + "/t").c_str(), state), CR_OK);
    EXPECT_EQ(appearing.overwrites, 1);
    EXPECT_EQ(read_file(dst + "/t/b/f2"), "theirs");
    EXPECT_EQ(read_file(dst + "/t/f1"), "one");
}

// Modes and times of every directory of a copied tree, and a link's own
// times, whatever order the walk finishes them in.
TEST_F(Engine, DirectoriesAndLinksOfATreeKeepTheirModesAndTimes)
{
    fs::create_directories(src + "/b/deep/er");
    ASSERT_EQ(symlink("f2", (src + "/b/link").c_str()), 0);
    const struct {
        const char *name;
        mode_t mode; // 0: a link, whose mode is not its own to set
        time_t mtime;
    } entries[] = {
        {"/b/deep/er", 0700, 1000000000},
        {"/b/deep", 0750, 1100000000},
        {"/b", 0711, 1200000000},
        {"/b/link", 0, 1300000000},
        {"", 0755, 1400000000},
    };
    for (const auto &e : entries) {
        std::string p = src + e.name;
        if (e.mode) {
            ASSERT_EQ(chmod(p.c_str(), e.mode), 0) << p;
        }
        timespec ts[2] = {{e.mtime - 5, 0}, {e.mtime, 123456789}};
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), ts, AT_SYMLINK_NOFOLLOW), 0) << p;
    }
    ASSERT_EQ(copy_dir(src.c_str(), (dst + "/t").c_str(), state), CR_OK);
    for (const auto &e : entries) {
        struct stat st{};
        std::string p = dst + "/t" + e.name;
        ASSERT_EQ(lstat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(e.mode ? st.st_mode & 07777 : S_IFLNK, e.mode ? e.mode : st.st_mode & S_IFMT) << p;
        EXPECT_EQ(st.st_mtim.tv_sec, e.mtime) << p;
        EXPECT_EQ(st.st_mtim.tv_nsec, 123456789) << p;
        EXPECT_EQ(st.st_atim.tv_sec, e.mtime - 5) << p;
    }
}

// A bind mount inside the source that shows an ancestor of the target
// again would make the copy walk into its own output: that directory is
// refused (and skipped), the rest is copied.
TEST_F(Engine, BindMountOfTheTargetInsideTheTreeIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root for a bind mount";
    fs::create_directories(src + "/b/again");
    if (std::system(("mount --bind '" + dst + "' '" + src + "/b/again' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "bind mounts are not available here";
    CopyResult r = copy_dir(src.c_str(), (dst + "/t").c_str(), state);
    std::system(("umount '" + src + "/b/again'").c_str());
    EXPECT_EQ(r, CR_OK);
    ASSERT_EQ(hook.error_paths.size(), 1u);
    EXPECT_EQ(hook.error_paths[0], dst + "/t/b/again");
    EXPECT_EQ(hook.error_numbers[0], EINVAL);
    EXPECT_EQ(read_file(dst + "/t/b/f2"), "two");
    EXPECT_FALSE(fs::exists(dst + "/t/b/again/t"));
}

// The results keep their numbers (a run's caller and the erase steps
// compare with them), and every step answers that type.
TEST(CopyResults, KeepTheirNumbers)
{
    static_assert(std::is_same_v<decltype(copy_file("", "", std::declval<CopyState &>())), CopyResult>);
    static_assert(std::is_same_v<decltype(move_dir("", "", std::declval<CopyState &>())), CopyResult>);
    static_assert(std::is_same_v<decltype(erase_tree("", nullptr)), CopyResult>);
    const std::pair<CopyResult, int> rows[] = {
        {CR_OK, 0}, {CR_ERROR, 1}, {CR_SKIPPED, 200}, {CR_ABORTED, 255}};
    for (auto [result, number] : rows)
        EXPECT_EQ(int(result), number);
}

} // namespace
