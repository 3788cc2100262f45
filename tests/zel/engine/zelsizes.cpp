// Directory sizes: the walk adds up every file below a directory, counts a
// link as itself (never following it into a directory) and stops on a
// confirmed Escape.
#include "console.h"
#include "console_memory.h"
#include "fixture.h"
#include "program_state.h"
#include "screen.h"
#include "zelopt.h"
#include "zelsizes.h"
#include "zelreport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path &p, size_t bytes)
{
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
}

class DirSizeTest : public testing::Test {
protected:
    void SetUp() override
    {
        reset_program_state();
        ui_attach();
        copy_poll_interval = 0; // every break check looks at the keys
        ASSERT_TRUE(scratch.made());
        con = &start_screen(80, 25);
        opt.auto_tree = 0;
    }

    void TearDown() override { con_close(); }

    ScratchDir scratch{"zelsizes-"};
    fs::path dir = scratch.path();
    MemoryConsole *con = nullptr;
};

TEST_F(DirSizeTest, AddsEveryFileBelowAndCountsLinksAsThemselves)
{
    fs::create_directories(dir / "top" / "a" / "b");
    fs::create_directories(dir / "top" / ".hidden");
    write_file(dir / "top" / "f1", 1000);
    write_file(dir / "top" / "a" / "f2", 200);
    write_file(dir / "top" / "a" / "b" / "f3", 30);
    write_file(dir / "top" / ".hidden" / "f4", 4);
    // A big tree behind a link must not be counted.
    fs::create_directories(dir / "elsewhere");
    write_file(dir / "elsewhere" / "big", 100000);
    fs::create_directory_symlink(dir / "elsewhere", dir / "top" / "a" / "to-dir");
    double link_size = (double)(dir / "elsewhere").string().size();

    EXPECT_EQ(dir_size((dir / "top").c_str()), 1234 + link_size);
    // Relative paths and a trailing "/" name the same directory.
    fs::path old = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ(dir_size("top/a/../a/"), 230 + link_size);
    fs::current_path(old);
    // The last directory closed is the one asked for.
    EXPECT_EQ(con->row(25).rfind(dir.string() + "/top/a/", 0), 0u) << con->row(25);
}

TEST_F(DirSizeTest, EmptyAndMissingDirectoriesAreZero)
{
    fs::create_directories(dir / "empty" / "sub1");
    fs::create_directories(dir / "empty" / "sub2");
    EXPECT_EQ(dir_size((dir / "empty").c_str()), 0);
    EXPECT_EQ(dir_size((dir / "no-such").c_str()), 0);
}

TEST_F(DirSizeTest, ConfirmedEscapeStopsTheWalk)
{
    fs::create_directories(dir / "t" / "sub");
    write_file(dir / "t" / "sub" / "f", 10);
    con->push_keys({KC_ESC, KC_ENTER});
    EXPECT_EQ(dir_size((dir / "t").c_str()), -1);
    EXPECT_EQ(con->keys_left(), 0u);

    // Escape followed by another key goes on.
    con->push_keys({KC_ESC, 'n'});
    EXPECT_EQ(dir_size((dir / "t").c_str()), 10);
}

} // namespace
