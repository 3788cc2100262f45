// The platform layer's name-to-id look-ups and the rename that never
// replaces.
#include "fixture.h"

#include "platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(PlatformIds, UserAndGroupByNameOrNumber)
{
    const struct {
        const char *text;
        int err;
        unsigned id;
    } cases[] = {
        {"0", 0, 0},
        {"65534", 0, 65534},
        {"4294967294", 0, 4294967294u},
        // -1 means "keep" to lchown; no text may ask for it.
        {"4294967295", EINVAL, 0},
        {"99999999999", EINVAL, 0},
        {"", EINVAL, 0},
        {"12ab", EINVAL, 0},
        {"-1", EINVAL, 0},
        {" 1", EINVAL, 0},
        {"no-such-name-zel", EINVAL, 0},
    };
    for (const auto &c : cases) {
        // Starting at 7, an id that no accepted row expects, shows up a look-up that returns 0
        // without storing anything.
        unsigned uid = 7, gid = 7;
        EXPECT_EQ(plat_user_id(c.text, uid), c.err) << c.text;
        EXPECT_EQ(plat_group_id(c.text, gid), c.err) << c.text;
        // The ids are compared on success alone; the 0 in a rejected row is a filler, and what the
        // outputs hold after EINVAL is left open.
        if (c.err == 0) {
            EXPECT_EQ(uid, c.id) << c.text;
            EXPECT_EQ(gid, c.id) << c.text;
        }
    }
    unsigned uid = 7, gid = 7;
    std::string me = plat_user_name(plat_uid()), my_group = plat_group_name(plat_gid());
    // The process's own id goes to a name and back, so the name must resolve to the same number.
    // ASSERT stops here on failure, before the stale 7 is compared.
    ASSERT_EQ(plat_user_id(me.c_str(), uid), 0);
    EXPECT_EQ(uid, plat_uid());
    ASSERT_EQ(plat_group_id(my_group.c_str(), gid), 0);
    EXPECT_EQ(gid, plat_gid());
    EXPECT_EQ(plat_user_id(nullptr, uid), EINVAL);
}

TEST(PlatformIds, RenameNewNeverReplaces)
{
    ScratchDir scratch("zelids");
    ASSERT_TRUE(scratch.made());
    const std::string &dir = scratch.path();
    write_file(dir + "/a", "alpha");
    write_file(dir + "/b", "beta");
    EXPECT_EQ(plat_rename_new((dir + "/a").c_str(), (dir + "/b").c_str()), EEXIST);
    EXPECT_EQ(read_file(dir + "/a"), "alpha");
    EXPECT_EQ(read_file(dir + "/b"), "beta");
    // A dangling link is there too.
    ASSERT_EQ(plat_symlink("nowhere", (dir + "/l").c_str()), 0);
    // The link's target does not exist, so a check that followed the link would find the name
    // free; EEXIST shows that the link itself occupies it.
    EXPECT_EQ(plat_rename_new((dir + "/a").c_str(), (dir + "/l").c_str()), EEXIST);
    EXPECT_EQ(plat_rename_new((dir + "/a").c_str(), (dir + "/c").c_str()), 0);
    EXPECT_EQ(read_file(dir + "/c"), "alpha");
    EXPECT_FALSE(fs::exists(dir + "/a"));
    // The rename to c used up the source, and d is free, so ENOENT can only come from the missing
    // source.
    EXPECT_EQ(plat_rename_new((dir + "/a").c_str(), (dir + "/d").c_str()), ENOENT);
}

} // namespace
