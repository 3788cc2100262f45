// The shared test helpers themselves: a scratch directory goes whatever a
// test left in it, and takes nothing outside it along.
#include "fixture.h"
#include "platform.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string outside, made;

// What a careless test leaves behind: a directory nobody may enter, one
// nobody may write to, links out of the tree and (for root) an immutable
// file; then an assertion ends it before it could clean up.
void leave_a_mess_and_fail()
{
    ScratchDir scratch("zel-scratch-");
    made = scratch.path();
    fs::create_directories(made + "/shut/ro");
    write_file(made + "/shut/ro/f", "x");
    fs::create_directory_symlink(outside, made + "/shut/out");
    fs::create_directory_symlink(outside + "/sub", made + "/shut/ro/sub");
    fs::permissions(made + "/shut/ro", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(made + "/shut", fs::perms::none);
    write_file(made + "/stuck", "s");
    if (plat_uid() == 0)
        std::system(("chattr +i " + plat_shell_quote((made + "/stuck").c_str()) + " 2>/dev/null").c_str());
    ASSERT_TRUE(false) << "the test stops here";
}

} // namespace

TEST(ScratchDir, GoesAfterAFailedAssertionAndKeepsWhatItsLinksLeadTo)
{
    ScratchDir other("zel-outside-");
    ASSERT_TRUE(other.made());
    outside = other.path();
    fs::create_directory(outside + "/sub");
    write_file(outside + "/sub/kept", "k");
    EXPECT_FATAL_FAILURE(leave_a_mess_and_fail(), "the test stops here");
    ASSERT_FALSE(made.empty());
    EXPECT_FALSE(fs::exists(made)) << made;
    EXPECT_EQ(read_file(outside + "/sub/kept"), "k");
}
