/*
 * Checks that loading find results from a file replaces the list in memory, that an overlong line
 * is cut into several entries, and that saving writes one entry per line.
 */
#include <gtest/gtest.h>

#include "clusters.h"
#include "fixture.h"
#include "zelhist.h"
#include "zelsel.h"

#include <fstream>
#include <string>

TEST(FindResults, FileReplacesTheListAndLongLinesSplit)
{
    ScratchDir scratch("zel-ffr-");
    ASSERT_TRUE(scratch.made());
    const std::string &dir = scratch.path();
    std::string path = dir + "/zel.ffr";

    find_results.destroy_all();
    find_results.append("old");
    {
        // The inner scope closes the stream, so the text is on disk before the load reads it. The
        // last line has no newline and must still become an entry.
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
}
