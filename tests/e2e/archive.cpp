// Archives in the real terminal: entering a tar.gz through the shipped
// rx_auto, going into a directory of it, extracting a member while the
// script has the terminal, and leaving again with nothing left behind.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The program starts once ../go exists, with the shipped script first on
// its path (set in the command: a login profile may reset PATH) and its
// temporary names in tmp.
std::string gated_zel(const std::string &tmp)
{
    return "export PATH='" ZEL_SOURCE_DIR "/scripts':\"$PATH\" TMPDIR='" + tmp +
           "'; while [ ! -e ../go ]; do sleep 0.05; done; " ZEL_BINARY;
}

class ArchiveE2e : public ::testing::Test {
protected:
    ArchiveE2e() : tmp(scratch.path()), t(gated_zel(tmp)) {}

    void SetUp() override
    {
        REQUIRE_TMUX();
        ASSERT_TRUE(t.ok()) << t.error();
        ASSERT_TRUE(scratch.made());
        std::string w = t.work();
        fs::create_directories(w + "/src/inner dir");
        write_file(w + "/src/inner dir/file.txt", "member text");
        write_file(w + "/src/top.txt", "top");
        ASSERT_EQ(std::system(("cd '" + w + "/src' && tar -czf ../pack.tar.gz * && cd .. && rm -r src").c_str()), 0);
        fs::create_directories(t.home() + "/_zel");
        write_file(t.home() + "/_zel/zel.cfg",
                   "archive=*.tar.gz\nx=Append,F3,.txt.,sh -c 'echo X >> \"$1\"' sh %f\n");
        write_file(t.dir() + "/go", "");
        ASSERT_TRUE(t.wait_for("pack.tar.gz", 10000)) << t.capture();
    }

    ScratchDir scratch{"zel-e2e-arc-"};
    std::string tmp;
    Tmux t;
};

TEST_F(ArchiveE2e, EnterExtractAndLeave)
{
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("ARCHIVE mode activated. ( some keys/commands are disabled! )")) << t.capture();
    EXPECT_TRUE(t.wait_for("inner dir")) << t.capture();
    EXPECT_TRUE(t.wait_for("[-ARCHIVE-]")) << t.capture();

    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("file.txt")) << t.capture();
    t.send_keys("c");
    ASSERT_TRUE(t.wait_for("EXTRACT `inner dir/file.txt' to:")) << t.capture();
    t.send_text(t.work() + "/out");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Dir NOT exist! Create?")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("EXTRACT ok.")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/out/inner dir/file.txt"), "member text");

    t.send_keys("BSpace");
    ASSERT_TRUE(t.wait_for("top.txt")) << t.capture();
    t.send_keys("BSpace");
    ASSERT_TRUE(t.wait_for("out")) << t.capture();
    for (int i = 0; i < 100 && t.capture().find("[-ARCHIVE-]") != std::string::npos; i++)
        Tmux::sleep_ms(50);
    EXPECT_EQ(t.capture().find("[-ARCHIVE-]"), std::string::npos) << t.capture();
    EXPECT_TRUE(fs::is_empty(tmp)) << "the list file and its directory are gone";
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// Members that are links: the shipped script refuses those that lead out
// of the temporary directory, and none is opened or run on.
TEST_F(ArchiveE2e, LinkMembersLeadNowhere)
{
    std::string outside = tmp + "/outside.txt";
    write_file(outside, "secret\n");
    std::string w = t.work();
    ASSERT_EQ(std::system(("mkdir '" + w + "/lsrc' && cd '" + w + "/lsrc' && ln -s '" + outside +
                           "' abs.txt && ln -s ../outside.txt rel.txt && echo top > top.txt"
                           " && ln -s top.txt inside.txt && tar -czf ../links.tar.gz * && cd .."
                           " && rm -r lsrc")
                              .c_str()),
              0);
    t.send_keys("R");
    ASSERT_TRUE(t.wait_for("links.tar.gz")) << t.capture();
    // The list followed the archive's making with the cursor on the entry
    // it was on; links.tar.gz sorts first.
    t.send_keys("Home Enter");
    ASSERT_TRUE(t.wait_for("ARCHIVE mode activated.")) << t.capture();
    ASSERT_TRUE(t.wait_for(">> abs.txt")) << t.capture();

    // Refused by the script: the viewer has nothing to show, the command
    // nothing outside to write to.
    for (const char *key : {"Enter", "F3"}) {
        t.send_keys(key);
        ASSERT_TRUE(t.wait_for("*** execution failed, system() == 1, press enter ***")) << key << t.capture();
        t.send_keys("Enter");
        ASSERT_TRUE(t.wait_for("[-ARCHIVE-]")) << key << t.capture();
        EXPECT_EQ(t.capture().find("secret"), std::string::npos) << key << t.capture();
    }
    t.send_keys("Down Down");
    ASSERT_TRUE(t.wait_for(">> rel.txt")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("*** execution failed, system() == 1, press enter ***")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("[-ARCHIVE-]")) << t.capture();
    EXPECT_EQ(t.capture().find("secret"), std::string::npos) << t.capture();

    // A link that stays inside is extracted, and still not followed.
    t.send_keys("Up");
    ASSERT_TRUE(t.wait_for(">> inside.txt")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Link member: top.txt")) << t.capture();
    t.send_keys("F3");
    ASSERT_TRUE(t.wait_for("Cannot run on a link member")) << t.capture();
    EXPECT_EQ(Tmux::read_file(outside), "secret\n");
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// A damaged archive is entered with an empty list; going up comes back to it.
TEST_F(ArchiveE2e, DamagedArchiveIsEnteredEmpty)
{
    write_file(t.work() + "/broken.tar.gz", "this is no archive");
    t.send_keys("R");
    ASSERT_TRUE(t.wait_for("broken.tar.gz")) << t.capture();
    t.send_keys("Home Enter"); // broken.tar.gz sorts first
    ASSERT_TRUE(t.wait_for("Archive cannot be recognized or cannot be read")) << t.capture();
    ASSERT_TRUE(t.wait_for("[-ARCHIVE-]")) << t.capture();
    ASSERT_TRUE(t.wait_for("ARCHIVE mode activated.")) << t.capture();
    std::string screen = t.capture();
    EXPECT_EQ(screen.find("pack.tar.gz"), std::string::npos) << screen;
    size_t row10 = 0;
    for (int i = 1; i < 10 && row10 != std::string::npos; i++)
        row10 = screen.find('\n', row10) + 1;
    EXPECT_EQ(screen.substr(row10, screen.find('\n', row10) - row10).find(" *** No files found ***"), 29u)
        << screen;
    t.send_keys("BSpace");
    ASSERT_TRUE(t.wait_for("pack.tar.gz")) << t.capture();
    EXPECT_TRUE(t.wait_for(">> broken.tar.gz")) << t.capture();
    EXPECT_EQ(t.capture().find("[-ARCHIVE-]"), std::string::npos) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// The script is looked for beside the program before the command search
// path, so that the build directory works without being on PATH; with none
// anywhere the status line says so. Each stand-in script lists a member
// named after its place.
TEST(ArchiveScriptE2e, BesideTheProgramBeforeThePathElseNotFound)
{
    REQUIRE_TMUX();
    const std::string fake = "#!/bin/sh\nprintf 'NAME:%s\\nSIZE:1\\n\\n' ";
    const struct {
        bool copy;  // a copy of the program in a directory of its own
        bool beside, on_path;
        const char *path; // the rest of PATH
        const char *want;
    } cases[] = {
        {true, true, true, "", ">> from_beside"},
        {true, false, true, "", ">> from_path"},
        {true, false, false, "", "rx_auto not found"},
        // The build's own program, the shipped script copied beside it.
        {false, false, false, ":/usr/bin:/bin", ">> member.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.want);
        ScratchDir scratch("zel-e2e-arcfind-");
        ASSERT_TRUE(scratch.made());
        std::string d = scratch.path(), zel = ZEL_BINARY;
        fs::create_directories(d + "/prog");
        fs::create_directories(d + "/path");
        if (c.copy) {
            zel = d + "/prog/zel";
            fs::copy_file(ZEL_BINARY, zel);
        }
        if (c.beside)
            write_file(d + "/prog/rx_auto", fake + "from_beside\n");
        if (c.on_path)
            write_file(d + "/path/rx_auto", fake + "from_path\n");
        ASSERT_EQ(std::system(("chmod -R 755 '" + d + "'").c_str()), 0);
        Tmux t("while [ ! -e ../go ]; do sleep 0.05; done; PATH='" + d + "/path" + c.path + "' '" +
               zel + "'");
        ASSERT_TRUE(t.ok()) << t.error();
        fs::create_directories(t.home() + "/_zel");
        write_file(t.home() + "/_zel/zel.cfg", "archive=*.tar.gz\n");
        write_file(t.work() + "/member.txt", "text");
        ASSERT_EQ(std::system(("cd '" + t.work() + "' && tar -czf a.tar.gz member.txt && rm member.txt").c_str()), 0);
        write_file(t.dir() + "/go", "");
        ASSERT_TRUE(t.wait_for(">> a.tar.gz", 10000)) << t.capture();
        t.send_keys("Enter");
        ASSERT_TRUE(t.wait_for("ARCHIVE mode activated.")) << t.capture();
        EXPECT_TRUE(t.wait_for(c.want)) << t.capture();
        t.send_keys("q");
        EXPECT_EQ(t.wait_exit(), 0) << t.capture();
    }
}

} // namespace
