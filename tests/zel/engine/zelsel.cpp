#include <gtest/gtest.h>

#include "clusters.h"
#include "platform.h"
#include "zelhist.h"
#include "zelsel.h"

#include <filesystem>
#include <fstream>
#include <string>

TEST(FindResults, FileReplacesTheListAndLongLinesSplit)
{
    std::string dir;
    ASSERT_EQ(plat_make_temp_dir("zel-ffr-", dir), 0);
    std::string path = dir + "/zel.ffr";

    find_results.destroy_all();
    find_results.append("old");
    {
        std::ofstream f(path);
        f << "a\n" << std::string(600, 'x') << "\nb";
    }
    find_results_load(path.c_str());
    ASSERT_EQ(find_results.count(), 4);  // the old line is gone; 575 + 25 characters
    EXPECT_STREQ(find_results[0], "a");
    EXPECT_EQ(std::string(find_results[1]), std::string(575, 'x'));
    EXPECT_EQ(std::string(find_results[2]), std::string(25, 'x'));
    EXPECT_STREQ(find_results[3], "b");

    ASSERT_EQ(find_results_save(path.c_str()), 0);
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "a\n" + std::string(575, 'x') + "\n" + std::string(25, 'x') + "\nb\n");

    find_results_load((dir + "/missing").c_str());
    EXPECT_EQ(find_results.count(), 0);
    std::filesystem::remove_all(dir);
}
