// The copy, move and symlink engine and its questions, driven through the
// memory console with scripted answers.
#include "copy_fixture.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <regex>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "zelsignal.h"
#include "zeluti.h"
#include "zelsizes.h"

namespace {

using Copy = CopyFixture;

FileStatus status_of(const std::string &path)
{
    FileStatus st;
    EXPECT_EQ(plat_lstat(path.c_str(), st), 0) << path;
    return st;
}

void set_mtime(const std::string &path, int64_t sec, long ns = 0)
{
    FileStatus st{};
    st.atime = sec;
    st.mtime = sec;
    st.mtime_ns = ns;
    ASSERT_EQ(plat_set_times(path.c_str(), st, false), 0);
}

TEST_F(Copy, FileCarriesBytesModeTimesAndFlags)
{
    write_file(src + "a.txt", "hello world");
    plat_chmod((src + "a.txt").c_str(), 0640);
    FileStatus times{};
    times.atime = 1200000000;
    times.atime_ns = 111;
    times.mtime = 1300000000;
    times.mtime_ns = 123456789;
    plat_set_times((src + "a.txt").c_str(), times, false);
    bool flags = plat_set_attrs((src + "a.txt").c_str(), ATTR_ARCHIVE | ATTR_SYSTEM) == 0;
    list({"a.txt"});
    copy_move_files(true, CM_COPY);

    EXPECT_TRUE(g_prompted);
    FileStatus st = status_of(dst + "a.txt"); // before reading moves the access time
    EXPECT_EQ(read_file(dst + "a.txt"), "hello world");
    EXPECT_EQ(st.mode & 07777, 0640u);
    EXPECT_EQ(st.mtime, 1300000000);
    EXPECT_EQ(st.mtime_ns, 123456789);
    EXPECT_EQ(st.atime, 1200000000);
    if (flags) {
        unsigned attrs = 0;
        plat_get_attrs((dst + "a.txt").c_str(), attrs);
        EXPECT_EQ(attrs & (ATTR_ARCHIVE | ATTR_SYSTEM | ATTR_HIDDEN), ATTR_ARCHIVE | ATTR_SYSTEM);
    }
    EXPECT_EQ(trimmed_row(25), "FILE OPERATION: COPY DONE: 11 bytes copied.");
    EXPECT_EQ(std::string(opt.last_target[CM_COPY]), dst);
    EXPECT_EQ(copy_buff, nullptr);
    EXPECT_TRUE(listed("a.txt")) << "a copy leaves the list as it was";
}

TEST_F(Copy, QuestionNamesTheEntryOrTheSelection)
{
    write_file(src + "a", "1");
    write_file(src + "b", "2");
    list({"a", "b"}, {"a", "b"});
    copy_target_prompt = [](const char *q, String &text) {
        EXPECT_STREQ(q, "MOVE SELECTED FILES/DIRS to:");
        text.assign(""); // an empty answer ends the command
        return true;
    };
    copy_move_files(false, CM_MOVE);
    copy_target_prompt = [](const char *q, String &) {
        EXPECT_STREQ(q, "SYMLINK `b' to:");
        return false;
    };
    cursor_on("b");
    copy_move_files(true, CM_LINK);
    EXPECT_TRUE(exists(src + "a"));
    EXPECT_EQ(files_count, 2);
}

TEST_F(Copy, ZeroLengthFileIsCreatedAndSummaryHasNoBytes)
{
    write_file(src + "empty", "");
    list({"empty"});
    copy_move_files(true, CM_COPY);
    EXPECT_TRUE(exists(dst + "empty"));
    EXPECT_EQ(status_of(dst + "empty").size, 0);
    EXPECT_EQ(trimmed_row(25), "FILE OPERATION: COPY DONE");
}

// The summary counts the bytes written: a file kept at the overwrite
// question counts for the progress only.
TEST_F(Copy, SummaryCountsOnlyTheBytesWritten)
{
    write_file(src + "kept", "123456");
    write_file(src + "new", "ab");
    write_file(dst + "kept", "old");
    list({"kept", "new"}, {"kept", "new"});
    keys({'n'});
    copy_move_files(false, CM_COPY);
    EXPECT_EQ(read_file(dst + "kept"), "old");
    EXPECT_EQ(read_file(dst + "new"), "ab");
    EXPECT_EQ(trimmed_row(25), "FILE OPERATION: COPY DONE: 2 bytes copied.");

    keys({'n'});
    list({"kept"});
    copy_move_files(true, CM_COPY);
    EXPECT_EQ(trimmed_row(25), "FILE OPERATION: COPY DONE");
}

TEST_F(Copy, OntoItselfAndOntoItsHardLinkIsSkipped)
{
    write_file(src + "self", "precious bytes");
    list({"self"});
    g_target = src;
    keys({'y'});
    copy_move_files(true, CM_COPY);
    EXPECT_EQ(read_file(src + "self"), "precious bytes");

    // The question showed both sides of the same file, with equal marks.
    std::filesystem::create_hard_link(src + "self", dst + "self");
    g_target = dst;
    keys({'a'});
    copy_move_files(true, CM_COPY);
    EXPECT_EQ(read_file(src + "self"), "precious bytes");
    EXPECT_EQ(read_file(dst + "self"), "precious bytes");

    // Moving onto its own hard link must not lose the name either.
    keys({'y'});
    copy_move_files(true, CM_MOVE);
    EXPECT_TRUE(exists(src + "self"));
    EXPECT_EQ(read_file(dst + "self"), "precious bytes");
}

TEST_F(Copy, OverwriteQuestionShowsBothFilesWithMarks)
{
    write_file(src + "f", "12345");
    write_file(dst + "f", "abcde");
    set_mtime(src + "f", 1500000000);
    set_mtime(dst + "f", 1500000000);
    CopyState st{};
    // The status lines are cleared after the answer; look at them while the
    // question is open through a console that records each key read.
    PeekConsole *peek = peek_console();
    peek->first_only = true;
    peek->push_key('n');
    EXPECT_FALSE(ask_overwrite((src + "f").c_str(), (dst + "f").c_str(), st));
    char when[32];
    short_time_text(1500000000, when);
    std::string marks = std::string("* ") + std::string(10, ' ') + "5* ";
    EXPECT_EQ(peek->l1, (std::string("SRC: ") + when + marks + src + "f").append(80 - 33 - src.size(), ' '));
    EXPECT_EQ(peek->l2.substr(0, 32), std::string("DST: ") + when + marks);
    EXPECT_NE(peek->l2.find(dst + "f"), std::string::npos);
    // After the answer both lines are cleared again on the console in use.
    EXPECT_EQ(peek->row(24), std::string(80, ' '));
    EXPECT_EQ(peek->row(25), std::string(80, ' '));
    EXPECT_EQ(read_file(dst + "f"), "abcde");
}

// Scripted answers of one run over files a..e with existing older or newer
// targets, and what each target holds afterwards.
struct OverwriteCase {
    const char *name;
    std::vector<int> answers;
    const char *newer;  // per file: 'n' source newer, 'o' older, 'e' equal
    const char *result; // per file: 'S' replaced by the source, 'T' target kept
};

class OverwriteModes : public CopyFixture, public testing::WithParamInterface<OverwriteCase> {};

TEST_P(OverwriteModes, Run)
{
    const OverwriteCase &c = GetParam();
    std::vector<const char *> names = {"a", "b", "c", "d", "e"};
    size_t n = std::strlen(c.newer);
    clear_files_list();
    for (size_t i = 0; i < n; i++) {
        write_file(src + names[i], std::string("source ") + names[i]);
        write_file(dst + names[i], std::string("target ") + names[i]);
        int64_t t = 1500000000;
        set_mtime(dst + names[i], t);
        set_mtime(src + names[i], c.newer[i] == 'n' ? t + 100 : c.newer[i] == 'o' ? t - 100 : t);
        FileEntry *e = FileEntry::make(names[i], nullptr, -1);
        e->_sel = 1;
        files_list[files_count++] = e;
    }
    file_list_index.max = files_count - 1;
    for (int k : c.answers)
        console->push_key(k);
    copy_move_files(false, CM_COPY);
    EXPECT_EQ(console->keys_left(), 0u) << "every scripted answer was asked for";
    for (size_t i = 0; i < n; i++) {
        std::string want = std::string(c.result[i] == 'S' ? "source " : "target ") + names[i];
        EXPECT_EQ(read_file(dst + names[i]), want) << c.name << " file " << names[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Copy, OverwriteModes,
    testing::Values(
        OverwriteCase{"yes_no", {'y', 'n'}, "nn", "ST"},
        OverwriteCase{"always", {'a'}, "oon", "SSS"},
        OverwriteCase{"never", {'v'}, "nnn", "TTT"},
        // I: only a strictly newer source replaces; equal times keep.
        OverwriteCase{"if_newer_once", {'i', 'i', 'i'}, "noe", "STT"},
        // W keeps this target even though the source is newer; from the next
        // target on newer sources go silently and the others ask again.
        OverwriteCase{"always_if_newer", {'w', 'y', 'n'}, "nnoen", "TSSTS"},
        // Escape keeps the target and stops the run.
        OverwriteCase{"escape", {'y', KC_ESC}, "nnn", "STT"},
        OverwriteCase{"abort_row", {' '}, "nn", "TT"}),
    [](const testing::TestParamInfo<OverwriteCase> &i) { return std::string(i.param.name); });

TEST_F(Copy, EscapeDuringALargeCopyRemovesThePartialTargetAndStops)
{
    write_file(src + "a_small", "done first");
    write_file(src + "b_large", std::string(12 << 20, 'L'));
    write_file(src + "c_after", "never reached");
    list({"a_small", "b_large", "c_after"}, {"a_small", "b_large", "c_after"});
    std::string partial = dst + "b_large";
    console->break_when = [partial] {
        FileStatus st;
        return plat_lstat(partial.c_str(), st) == 0 && st.size > 0;
    };
    copy_move_files(false, CM_COPY);
    EXPECT_EQ(console->breaks, 1);
    EXPECT_EQ(read_file(dst + "a_small"), "done first");
    EXPECT_FALSE(exists(dst + "b_large"));
    EXPECT_FALSE(exists(dst + "c_after"));
    EXPECT_EQ(status_of(src + "b_large").size, 12 << 20);
    EXPECT_EQ(trimmed_row(25), "FILE OPERATION: COPY DONE: 10 bytes copied.");
}

// A termination signal in the middle of a file ends the program at the next
// break check; the file being written must not stay behind under its name.
TEST_F(Copy, SignalDuringACopyRemovesThePartialTarget)
{
    write_file(src + "a_small", "done first");
    write_file(src + "b_large", std::string(12 << 20, 'L'));
    list({"a_small", "b_large"}, {"a_small", "b_large"});
    std::string partial = dst + "b_large";
    EXPECT_EXIT(
        {
            install_signal_handlers(done);
            console->break_when = [partial] {
                FileStatus st;
                if (plat_lstat(partial.c_str(), st) == 0 && st.size > 0)
                    std::raise(SIGTERM);
                return false;
            };
            copy_move_files(false, CM_COPY);
        },
        testing::ExitedWithCode(200), "");
    EXPECT_EQ(read_file(dst + "a_small"), "done first");
    EXPECT_FALSE(exists(partial));
    EXPECT_EQ(status_of(src + "b_large").size, 12 << 20);
}

TEST_F(Copy, DiskFullRemovesThePartialTargetAndAsks)
{
    std::string small = root + "small/";
    NEED_SMALL_FS(small, "1m");
    std::string big(3 << 20, 'B');
    write_file(src + "big", big);
    write_file(src + "tiny", "t");
    list({"big", "tiny"}, {"big", "tiny"});
    opt.copy_free_space_check = 0;
    g_target = small;
    PeekConsole *peek = peek_console();
    peek->push_key('c');
    copy_move_files(false, CM_COPY);
    EXPECT_EQ(peek->l1.substr(0, small.size()), small);
    EXPECT_EQ(peek->l2.substr(0, 33), "error: No space left on device   ");
    EXPECT_FALSE(exists(small + "big"));
    EXPECT_EQ(read_file(small + "tiny"), "t") << "C went on with the next entry";
    EXPECT_EQ(read_file(src + "big"), big);

    // A move across file systems in the same situation keeps its source.
    peek->push_key(' ');
    copy_move_files(false, CM_MOVE);
    EXPECT_EQ(read_file(src + "big"), big);
    EXPECT_FALSE(exists(small + "big"));
    EXPECT_TRUE(listed("big"));
}

TEST_F(Copy, FreeSpaceChecks)
{
    std::string small = root + "small/";
    NEED_SMALL_FS(small, "1m");
    std::string big(2 << 20, 'B');
    write_file(src + "big", big);
    write_file(src + "tiny", "t");
    list({"big", "tiny"}, {"big", "tiny"});
    g_target = small;

    // Totals on: the pre-check of the whole run stops before any entry.
    opt.copy_calc_totals = 1;
    keys({KC_ESC});
    copy_move_files(false, CM_COPY);
    EXPECT_FALSE(exists(small + "tiny"));
    EXPECT_EQ(copy_buff, nullptr);

    // Totals off: the pre-check never stops the run, the file check still
    // asks; S skips that file, and a move across file systems keeps it.
    opt.copy_calc_totals = 0;
    keys({'s'});
    copy_move_files(false, CM_MOVE);
    EXPECT_EQ(read_file(src + "big"), big);
    EXPECT_FALSE(exists(small + "big"));
    EXPECT_FALSE(exists(src + "tiny"));
    EXPECT_EQ(read_file(small + "tiny"), "t");
    EXPECT_TRUE(listed("big"));
    EXPECT_FALSE(listed("tiny"));
}

TEST_F(Copy, CancelledSizeCountTurnsTheFreeSpaceCheckOff)
{
    std::string small = root + "small/";
    NEED_SMALL_FS(small, "1m");
    plat_mkdir((src + "d").c_str(), 0755);
    write_file(src + "d/big", std::string(2 << 20, 'B'));
    list({"d"});
    opt.copy_calc_totals = 1;
    g_target = small;
    // The size walk is broken off, so no free-space question comes; the
    // copy itself then fails for lack of room and asks about the entry.
    console->break_when = [] { return true; };
    keys({'s'});
    copy_move_files(true, CM_COPY);
    EXPECT_EQ(console->breaks, 1);
    EXPECT_FALSE(exists(small + "d/big"));
    EXPECT_EQ(trimmed_row(25), "FILE OPERATION: COPY DONE");
}

TEST_F(Copy, DirectoryTreeWithLinksAndFifo)
{
    plat_mkdir((src + "t").c_str(), 0750);
    plat_mkdir((src + "t/sub").c_str(), 0755);
    plat_mkdir((root + "outside").c_str(), 0755);
    write_file(root + "outside/secret", "not to be copied in place of the link");
    write_file(src + "t/sub/f", "deep");
    plat_symlink((root + "outside").c_str(), (src + "t/dirlink").c_str());
    plat_symlink("sub/f", (src + "t/filelink").c_str());
    plat_mkfifo((src + "t/pipe").c_str(), 0600);
    set_mtime(src + "t/sub", 1400000000, 5);
    list({"t"});
    copy_move_files(true, CM_COPY);

    EXPECT_EQ(read_file(dst + "t/sub/f"), "deep");
    EXPECT_EQ(status_of(dst + "t").mode & 07777, 0750u);
    EXPECT_EQ(status_of(dst + "t/sub").mtime, 1400000000);
    EXPECT_TRUE(mode_is_link(status_of(dst + "t/dirlink").mode));
    EXPECT_TRUE(mode_is_link(status_of(dst + "t/filelink").mode));
    std::string target;
    plat_readlink((dst + "t/filelink").c_str(), target);
    EXPECT_EQ(target, "sub/f");
    EXPECT_TRUE(mode_is_fifo(status_of(dst + "t/pipe").mode));
    EXPECT_EQ(trimmed_row(25), "FILE OPERATION: COPY DONE: 4 bytes copied.");
}

TEST_F(Copy, SpecialFilesOtherThanFifosAreRefused)
{
    if (plat_uid() != 0)
        GTEST_SKIP() << "needs root to make a device node";
    ASSERT_EQ(std::system(("mknod '" + src + "null' c 1 3").c_str()), 0);
    list({"null"});
    keys({'c'});
    copy_move_files(true, CM_COPY);
    EXPECT_FALSE(exists(dst + "null"));
}

TEST_F(Copy, IntoItselfOrItsSubtreeIsRefused)
{
    plat_mkdir((src + "d").c_str(), 0755);
    plat_mkdir((src + "d/inner").c_str(), 0755);
    write_file(src + "d/f", "x");
    list({"d"});
    for (int mode : {CM_COPY, CM_MOVE}) {
        for (std::string t : {src + "d/", src + "d/inner/", src + "d/inner/new/"}) {
            g_target = t;
            keys({'c'});
            copy_move_files(true, mode);
            EXPECT_EQ(console->keys_left(), 0u) << "the Copy/Move error question came";
            EXPECT_FALSE(exists(src + "d/d"));
            EXPECT_FALSE(exists(src + "d/inner/d"));
            EXPECT_FALSE(exists(src + "d/inner/new"));
            EXPECT_EQ(read_file(src + "d/f"), "x");
            EXPECT_TRUE(listed("d"));
        }
    }
    // A sibling whose name merely begins the same is no subtree.
    g_target = src + "d2/";
    copy_move_files(true, CM_COPY);
    EXPECT_EQ(read_file(src + "d2/d/f"), "x");
}

TEST_F(Copy, VanishedDirectoryIsAnErrorAndNothingIsCreated)
{
    plat_mkdir((src + "gone").c_str(), 0755);
    list({"gone"});
    plat_rmdir((src + "gone").c_str());
    PeekConsole *peek = peek_console();
    for (int mode : {CM_COPY, CM_MOVE}) {
        peek->push_key('c');
        copy_move_files(true, mode);
        EXPECT_EQ(peek->l2.substr(0, 32), "error: No such file or directory");
        EXPECT_FALSE(exists(dst + "gone"));
    }
}

// Every entry that fails shows the system's reason under the path at the
// question of the run, whatever step failed.
TEST_F(Copy, AFailedEntryShowsTheSystemsReason)
{
    auto socket_at = [](const std::string &path) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        bool made = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        close(fd);
        return made;
    };
    struct Row {
        const char *name;
        int mode;
        std::function<void()> make; // src + "e" and what stands in its way
        std::initializer_list<int> answers;
        const char *reason;
    } rows[] = {
        {"a socket", CM_COPY, [&] { ASSERT_TRUE(socket_at(src + "e")); }, {'c'},
         "error: Operation not supported"},
        {"into itself", CM_COPY, [&] {
             plat_mkdir((src + "e").c_str(), 0755);
             g_target = src + "e/";
         }, {'c'}, "error: Invalid argument"},
        {"a link onto a directory", CM_LINK, [&] {
             write_file(src + "e", "e");
             plat_mkdir((dst + "e").c_str(), 0755);
         }, {'y', 'c'}, "error: Is a directory"},
        {"a file onto a directory", CM_COPY, [&] {
             write_file(src + "e", "e");
             plat_mkdir((dst + "e").c_str(), 0755);
         }, {'y', 'c'}, "error: Is a directory"},
        {"a move onto a directory", CM_MOVE, [&] {
             write_file(src + "e", "e");
             plat_mkdir((dst + "e").c_str(), 0755);
         }, {'y', 'c'}, "error: Is a directory"},
        {"a vanished file", CM_COPY, [] {}, {'c'}, "error: No such file or directory"},
        {"a vanished file moved", CM_MOVE, [] {}, {'c'}, "error: No such file or directory"},
    };
    PeekConsole *peek = peek_console();
    for (const Row &r : rows) {
        std::system(("rm -rf '" + src + "e' '" + dst + "e'").c_str());
        g_target = dst;
        r.make();
        list({"e"});
        peek->l1.clear();
        peek->l2.clear();
        for (int k : r.answers)
            peek->push_key(k);
        copy_move_files(true, r.mode);
        EXPECT_EQ(peek->keys_left(), 0u) << r.name;
        EXPECT_EQ(peek->l1.substr(0, g_target.size()), g_target) << r.name;
        EXPECT_EQ(peek->l2.substr(0, std::strlen(r.reason) + 1), r.reason + std::string(" ")) << r.name;
    }
}

TEST_F(Copy, MoveOnOneFileSystem)
{
    write_file(src + "m", "new");
    write_file(dst + "m", "old different file");
    plat_mkdir((src + "dir").c_str(), 0755);
    write_file(src + "dir/x", "x");
    write_file(src + "stay", "s");
    list({"dir", "m", "stay"}, {"dir", "m"});
    keys({'y'});
    copy_move_files(false, CM_MOVE);
    EXPECT_EQ(read_file(dst + "m"), "new");
    EXPECT_FALSE(exists(src + "m"));
    EXPECT_EQ(read_file(dst + "dir/x"), "x");
    EXPECT_FALSE(exists(src + "dir"));
    EXPECT_EQ(files_count, 1);
    EXPECT_TRUE(listed("stay"));
    EXPECT_EQ(file_list_index.pos, 0);
    EXPECT_EQ(trimmed_row(25), "FILE OPERATION: MOVE DONE");
}

TEST_F(Copy, MoveAcrossFileSystemsCopiesThenErases)
{
    std::string small = root + "small/";
    NEED_SMALL_FS(small, "4m");
    plat_mkdir((src + "tree").c_str(), 0755);
    write_file(src + "tree/a", "aaa");
    write_file(src + "tree/b", "bbb");
    plat_mkdir((small + "tree").c_str(), 0755);
    write_file(small + "tree/b", "keep me");
    write_file(src + "file", "ff");
    list({"file", "tree"}, {"file", "tree"});
    g_target = small;
    // N at the overwrite question inside the tree: that source file is not
    // copied, so the source tree stays whole.
    keys({'n'});
    copy_move_files(false, CM_MOVE);
    EXPECT_EQ(read_file(small + "file"), "ff");
    EXPECT_FALSE(exists(src + "file"));
    EXPECT_EQ(read_file(small + "tree/a"), "aaa");
    EXPECT_EQ(read_file(small + "tree/b"), "keep me");
    EXPECT_EQ(read_file(src + "tree/b"), "bbb");
    EXPECT_TRUE(listed("tree"));
    EXPECT_FALSE(listed("file"));

    // Without anything kept back the source tree goes.
    keys({'a'});
    copy_move_files(true, CM_MOVE);
    EXPECT_EQ(read_file(small + "tree/b"), "bbb");
    EXPECT_FALSE(exists(src + "tree"));
    EXPECT_EQ(files_count, 0);
}

TEST_F(Copy, SymlinkModeMakesAbsoluteLinks)
{
    write_file(src + "a", "A");
    plat_mkdir((src + "d").c_str(), 0755);
    list({"a", "d"}, {"a", "d"});
    copy_move_files(false, CM_LINK);
    std::string t;
    ASSERT_EQ(plat_readlink((dst + "a").c_str(), t), 0);
    EXPECT_EQ(t, src + "a");
    ASSERT_EQ(plat_readlink((dst + "d").c_str(), t), 0);
    EXPECT_EQ(t, src + "d");
    EXPECT_EQ(trimmed_row(25), "FILE OPERATION: SYMLINK DONE");
    EXPECT_EQ(std::string(opt.last_target[CM_LINK]), dst);

    // Linking into the entry's own directory never replaces the entry.
    g_target = src;
    keys({'y'});
    copy_move_files(true, CM_LINK);
    EXPECT_EQ(read_file(src + "a"), "A");
    EXPECT_FALSE(mode_is_link(status_of(src + "a").mode));
}

TEST_F(Copy, KeyboardIsPolledAtMostAbout30TimesASecond)
{
    plat_mkdir((src + "many").c_str(), 0755);
    for (int i = 0; i < 400; i++)
        write_file(src + "many/" + std::to_string(i), std::string(size_t(i), 'm'));
    list({"many"});
    copy_poll_interval = 1.0 / 30;
    auto t0 = std::chrono::steady_clock::now();
    copy_move_files(true, CM_COPY);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_TRUE(exists(dst + "many/399"));
    EXPECT_GE(console->polls, 1) << "the first unit of work still looks";
    EXPECT_LE(console->polls, 2 + int(elapsed * 31)) << "every poll sends the screen";
}

TEST_F(Copy, ProgressFigure)
{
    CopyState st{};
    st.total_bytes = 1000;
    st.done_bytes = 250;
    copy_progress(50, 200, st);
    EXPECT_EQ(row(25).substr(80 - 13, 11), " 25.0% 30.0");
    copy_progress(200, 200, st);
    EXPECT_EQ(row(25).substr(80 - 13, 11), "     % 45.0");
    EXPECT_EQ(console->attr(80 - 12, 25), 11);
    // Without a usable total (not counted, or the count was cancelled) the
    // figure is the file's alone, and never wider than its 11 cells.
    CopyState none{};
    copy_progress(0, 0, none);
    EXPECT_EQ(row(25).substr(80 - 13, 12), "  0.0%      ");
    copy_progress(124 << 20, 1000 << 20, none);
    EXPECT_EQ(row(25).substr(80 - 13, 12), " 12.4%      ");
    EXPECT_EQ(row(25).substr(0, 5), "     ");
    // Each percentage stops at 100.0 (a file that grew, a total too small).
    st.total_bytes = 100;
    st.done_bytes = 5000;
    copy_progress(300, 200, st);
    EXPECT_EQ(row(25).substr(80 - 13, 12), "100.0%100.0 ");
}

// The title row also shows the rate since the first byte and the time the
// rest takes, before the progress figure and without moving it; the title
// is written over the whole row, so nothing longer stays behind it.
TEST_F(Copy, TitleRowShowsRateAndTimeLeft)
{
    static double now = 0;
    copy_clock = [] { return now; };
    con_put_at(1, 25, std::string(70, 'x').c_str(), 15);
    OpHook &hook = ui_hook();
    hook.start();
    hook.step(Step::copy_to, (dst + "f").c_str(), "FILE OPERATION: COPY", -1);
    EXPECT_EQ(row(25).substr(0, 67), "FILE OPERATION: COPY" + std::string(47, ' '));
    now = 10;
    hook.progress(0, 500e6, 0, 1000e6);
    now = 12;
    hook.progress(200e6, 500e6, 0, 1000e6);
    std::string r = row(25);
    EXPECT_EQ(r.substr(67 - 22, 22), "100.0 MB/s  0:08 left ") << r;
    EXPECT_EQ(r.substr(80 - 13, 11), " 40.0% 20.0") << r;
    // Without a total only the rate.
    hook.start();
    now = 0;
    hook.progress(0, 100e6, 0, 0);
    now = 4;
    hook.progress(100e6, 100e6, 0, 0);
    EXPECT_NE(row(25).find("25.0 MB/s"), std::string::npos) << row(25);
    EXPECT_EQ(row(25).find("left"), std::string::npos) << row(25);
}

// A copy of many small files: every look at the keys (when the screen goes
// to the terminal) finds the rate and the time left on the title row, from
// half a second after the first byte to the end, beside the progress
// figure in its own format; not only while one big file is copied.
TEST_F(Copy, RateAndTimeLeftStayThroughACopyOfManySmallFiles)
{
    plat_mkdir((src + "many").c_str(), 0755);
    for (int i = 0; i < 40; i++)
        write_file(src + "many/" + numbered("f", 100 + i), std::string(64 << 10, 'm'));
    list({"many"});
    static double now;
    now = 100;
    copy_clock = [] { return now += 0.05; };
    struct Look {
        double when;
        std::string row;
    };
    std::vector<Look> looks;
    console->break_when = [&] {
        looks.push_back({now, row(25)});
        return false;
    };
    copy_move_files(true, CM_COPY);
    copy_clock = nullptr;
    console->break_when = nullptr;
    ASSERT_EQ(read_file(dst + "many/f139"), std::string(64 << 10, 'm'));

    const std::regex figure(R"(( {5}|[ \d]{2}\d\.\d)%[ \d]{2}\d\.\d)");
    int checked = 0;
    for (const Look &l : looks) {
        if (l.when < looks.front().when + 1)
            continue;
        checked++;
        EXPECT_EQ(l.row.rfind("FILE OPERATION: COPY", 0), 0u) << l.row;
        EXPECT_NE(l.row.find(" MB/s  0:"), std::string::npos) << "at " << l.when << ": " << l.row;
        EXPECT_NE(l.row.find(" left"), std::string::npos) << "at " << l.when << ": " << l.row;
        EXPECT_TRUE(std::regex_match(l.row.substr(80 - 13, 11), figure)) << l.row;
    }
    EXPECT_GE(checked, 20) << "the copy looked at the keys for every file";
}

// The file being copied and its figures are drawn at most as often as the
// keys are looked at; what waits is drawn when the keys are looked at next,
// or when the run ends, so the screen sent is always the latest state.
TEST_F(Copy, ProgressIsHeldBackUntilTheNextLookOrTheEnd)
{
    copy_poll_interval = 3600;
    OpHook &hook = ui_hook();
    hook.start();
    auto figure = [&] { return row(25).substr(80 - 13, 11); };
    hook.step(Step::copy_to, "/t/a", "FILE OPERATION: COPY", -1);
    hook.progress(0, 10, 0, 100);
    EXPECT_EQ(trimmed_row(24), "COPY TO: /t/a") << "the first is drawn at once";
    const struct {
        const char *path;
        std::function<void()> release;
        const char *figure;
    } cases[] = {
        {"/t/b", [] { ui_hook_flush(); }, " 50.0%  5.0"},
        {"/t/c", [&] { hook.cancel(); }, " 50.0% 15.0"},
        // Another text is drawn after what waited (its line takes the row
        // of the figure).
        {"/t/d", [&] { hook.step(Step::moving, "/t/d", "FILE OPERATION: MOVE", -1); }, nullptr},
    };
    double done = 0;
    for (const auto &c : cases) {
        std::string before = trimmed_row(24);
        hook.step(Step::copy_to, c.path, "FILE OPERATION: COPY", -1);
        hook.progress(5, 10, done, 100);
        EXPECT_EQ(trimmed_row(24), before) << c.path << " is held back";
        c.release();
        EXPECT_EQ(trimmed_row(24), std::string("COPY TO: ") + c.path);
        EXPECT_EQ(c.figure ? figure() : trimmed_row(25), c.figure ? c.figure : "MOVING FILE");
        done += 10;
    }
    copy_poll_interval = 0;
}

TEST_F(Copy, SameFileAndOtherFileSystem)
{
    write_file(src + "f", "x");
    std::filesystem::create_hard_link(src + "f", dst + "hard");
    EXPECT_FALSE(paths_differ((src + "f").c_str(), (src + "./f").c_str()));
    EXPECT_FALSE(paths_differ((src + "f").c_str(), (dst + "hard").c_str()));
    EXPECT_TRUE(paths_differ((src + "f").c_str(), (dst + "f").c_str()));
    EXPECT_FALSE(drives_differ((src + "f").c_str(), (dst + "new/deeper/f").c_str()));
    std::string small = root + "small/";
    if (mount_small(small, "1m")) {
        EXPECT_TRUE(drives_differ((src + "f").c_str(), (small + "x/f").c_str()));
    }
    double free_bytes = 0;
    EXPECT_TRUE(free_space_of(dst.c_str(), free_bytes));
    EXPECT_GT(free_bytes, 0);
    // A pseudo file system reports no blocks: no figures, no space check.
    if (std::filesystem::exists("/proc/self")) {
        EXPECT_FALSE(free_space_of("/proc/new/f", free_bytes));
    }
}

TEST_F(Copy, BadModeStopsTheProgram)
{
    EXPECT_EXIT(copy_move_files(true, 3), testing::ExitedWithCode(1),
                "Assertion failed at zelcopycmd line [0-9]+: a_mode == CM_COPY \\|\\| a_mode == "
                "CM_MOVE \\|\\| a_mode == CM_LINK");
}


TEST_F(Copy, SkipOrAbortAtTheFileSpaceQuestionKeepsTheOldTarget)
{
    std::string small = root + "small/";
    NEED_SMALL_FS(small, "1m");
    write_file(src + "big", std::string(2 << 20, 'B'));
    write_file(small + "big", "old target");
    list({"big"});
    opt.copy_calc_totals = 0;
    g_target = small;
    for (int mode : {CM_COPY, CM_MOVE}) {
        for (int answer : {int('s'), KC_ESC}) {
            // A move whose copy was stopped ends there, as a copy does: no
            // "Copy/Move error" question follows.
            keys({'y', answer});
            copy_move_files(true, mode);
            EXPECT_EQ(console->keys_left(), 0u);
            EXPECT_EQ(read_file(small + "big"), "old target") << mode << " " << answer;
            EXPECT_EQ(status_of(src + "big").size, 2 << 20);
            EXPECT_TRUE(listed("big"));
        }
    }
}

TEST_F(Copy, DirectoryOntoAFileIsAFailureAndTheFileStays)
{
    plat_mkdir((src + "e").c_str(), 0700);
    write_file(dst + "e", "a file in the way");
    plat_chmod((dst + "e").c_str(), 0644);
    list({"e"});
    // C at "Create dir error", then the entry itself is reported: C again.
    keys({'c', 'c'});
    copy_move_files(true, CM_COPY);
    EXPECT_EQ(console->keys_left(), 0u) << "the entry was reported as failed";
    EXPECT_EQ(read_file(dst + "e"), "a file in the way");
    EXPECT_EQ(status_of(dst + "e").mode & 07777, 0644u);

    std::string small = root + "small/";
    if (!mount_small(small, "1m"))
        return;
    write_file(small + "e", "a file in the way");
    g_target = small;
    keys({'c', 'c'});
    copy_move_files(true, CM_MOVE);
    EXPECT_EQ(console->keys_left(), 0u);
    EXPECT_TRUE(exists(src + "e")) << "a move that made nothing keeps its source";
    EXPECT_TRUE(listed("e"));
    EXPECT_EQ(read_file(small + "e"), "a file in the way");
}

TEST_F(Copy, IntoItselfThroughABindMountIsRefused)
{
    if (plat_uid() != 0)
        GTEST_SKIP() << "needs root for a bind mount";
    std::string bind = root + "bind/";
    plat_mkdir(bind.c_str(), 0755);
    if (std::system(("mount --bind '" + src + "' '" + bind + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "bind mounts are not available here";
    mounts.push_back(bind);
    plat_mkdir((src + "d").c_str(), 0755);
    write_file(src + "d/f", "x");
    list({"d"});
    for (int mode : {CM_COPY, CM_MOVE}) {
        g_target = bind + "d/";
        keys({'c'});
        copy_move_files(true, mode);
        EXPECT_EQ(console->keys_left(), 0u) << "the Copy/Move error question came";
        EXPECT_FALSE(exists(src + "d/d"));
        EXPECT_EQ(read_file(src + "d/f"), "x");
        EXPECT_TRUE(listed("d"));
    }
}


TEST_F(Copy, FailedRenameKeepsTheOldTarget)
{
    if (plat_uid() != 0)
        GTEST_SKIP() << "needs root to make a directory immutable";
    plat_mkdir((src + "locked").c_str(), 0755);
    write_file(src + "locked/m", "new");
    write_file(dst + "m", "old different file");
    if (std::system(("chattr +i '" + src + "locked' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no immutable flag on this file system";
    work_path = (src + "locked/").c_str();
    list({"m"});
    keys({'y', 'c'});
    copy_move_files(true, CM_MOVE);
    std::system(("chattr -i '" + src + "locked'").c_str());
    EXPECT_EQ(console->keys_left(), 0u) << "the failed move was reported";
    EXPECT_EQ(read_file(dst + "m"), "old different file");
    EXPECT_EQ(read_file(src + "locked/m"), "new");
    EXPECT_TRUE(listed("m"));
}

TEST_F(Copy, MoveBetweenTwoMountsOfOneFileSystemAsksOnce)
{
    if (plat_uid() != 0)
        GTEST_SKIP() << "needs root for a bind mount";
    std::string bind = root + "bind/";
    plat_mkdir(bind.c_str(), 0755);
    if (std::system(("mount --bind '" + dst + "' '" + bind + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "bind mounts are not available here";
    mounts.push_back(bind);
    write_file(src + "m", "new");
    write_file(dst + "m", "old different file");
    list({"m"});
    g_target = bind;
    keys({'y'});
    copy_move_files(true, CM_MOVE);
    EXPECT_EQ(read_file(dst + "m"), "new");
    EXPECT_FALSE(exists(src + "m"));
    EXPECT_FALSE(listed("m"));
}

} // namespace

namespace {

// Paths up to the system's limit: a tree whose deepest file has a path of
// nearly 4000 bytes is copied, moved and erased through the commands, with
// their status lines, and the copy line shortens the path only.
TEST_F(Copy, PathsNearTheSystemLimit)
{
    std::string chain;
    for (int i = 0; i < 15; i++)
        chain += "/" + std::string(254, char('a' + i));
    std::string top = chain.substr(1, 254);
    std::filesystem::create_directories(src + chain.substr(1));
    std::string leaf = chain.substr(1) + "/leaf";
    write_file(src + leaf, "deep");
    ASSERT_GT((dst + leaf).size(), 3800u);

    PeekConsole *peek = peek_console();
    peek->first_only = true;
    list({top.c_str()});
    g_target = dst;
    copy_move_files(true, CM_COPY);
    EXPECT_EQ(read_file(dst + leaf), "deep");
    EXPECT_EQ(read_file(src + leaf), "deep");

    std::string moved = root + "moved/";
    plat_mkdir(moved.c_str(), 0755);
    g_target = moved;
    copy_move_files(true, CM_MOVE);
    EXPECT_EQ(read_file(moved + leaf), "deep");
    EXPECT_FALSE(exists(src + top));

    // The copy line shortens the path and keeps its own words whole.
    ui_hook().step(Step::copy_to, (dst + leaf).c_str(), "FILE OPERATION: COPY", -1);
    std::string line = peek->row(24);
    EXPECT_EQ(line.substr(0, 9 + 30), "COPY TO: " + (dst + leaf).substr(0, 30));
    EXPECT_NE(line.find("..."), std::string::npos);
    // The path takes the screen width minus 10 after the prefix.
    EXPECT_EQ(line.substr(9 + 70 - 5), "/leaf ");

    plat_chdir(moved.c_str());
    work_path = moved.c_str();
    list({top.c_str()});
    peek->push_key(KC_ENTER);
    erase_files(true);
    EXPECT_FALSE(exists(moved + top));
}

} // namespace
