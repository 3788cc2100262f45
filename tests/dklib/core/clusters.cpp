/*
 * Exercises RecordArray, a growable block of fixed-size elements, and StringArray, which keeps its
 * own copies of C strings and can save them to a file and load them back. Contents are read back
 * after each group of calls, so a wrong shift or a lost element shows up as a differing list.
 * Release order is observed through hooks that append to the globals g_released and g_freed, which
 * the tests clear first. Positions outside the array end the process, so those checks run as death
 * tests.
 */
#include <gtest/gtest.h>

#include "clusters.h"
#include "fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Matched against what the dying process writes to stderr. The line number is left open so that
// moving code in the tested source does not break the tests.
const char *const GUARD = "Assertion failed at clusters line [0-9]+: pn >= 0 && pn < cnt";

std::vector<int> ints(const RecordArray &a)
{
    std::vector<int> v;
    for (int i = 0; i < a.count(); ++i)
        v.push_back(a.at<int>(i));
    return v;
}

// ---------------------------------------------------------------------------
// RecordArray

TEST(RecordArray, GrowsLinearlyByTheStep)
{
    // Arguments are the first capacity, the grow step and the element size. The 17th append takes
    // the capacity from 16 to 32 and the 33rd to 48, where doubling would give 64.
    RecordArray a(16, 16, int(sizeof(int)));
    EXPECT_EQ(a.status(), 0);
    EXPECT_EQ(a.capacity(), 16);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(a.append(&i), 0);
    EXPECT_EQ(a.capacity(), 16);
    int v = 16;
    a.append(&v);
    EXPECT_EQ(a.capacity(), 32);
    for (v = 17; v < 33; ++v)
        a.append(&v);
    EXPECT_EQ(a.capacity(), 48); // never doubles
    EXPECT_EQ(a.count(), 33);
    for (int i = 0; i < 33; ++i)
        ASSERT_EQ(a.at<int>(i), i);

    // A first capacity of 0 is valid: the first append allocates one whole step.
    RecordArray empty(0, 3, int(sizeof(int)));
    EXPECT_EQ(empty.capacity(), 0);
    empty.append(&v);
    EXPECT_EQ(empty.capacity(), 3);
}

TEST(RecordArray, InsertRemoveSetGet)
{
    // Room for two with a step of two: the third insert grows the block to 4, and remove_all()
    // keeps that capacity while the count drops to 0.
    RecordArray a(2, 2, int(sizeof(int)));
    int x;
    x = 1, a.insert(0, &x);    // 1
    x = 3, a.insert(1, &x);    // 1 3  (count appends)
    x = 0, a.insert(0, &x);    // 0 1 3
    x = 2, a.insert(2, &x);    // 0 1 2 3
    EXPECT_EQ(ints(a), (std::vector<int>{0, 1, 2, 3}));
    a.remove(1);
    EXPECT_EQ(ints(a), (std::vector<int>{0, 2, 3}));
    a.remove(2);
    EXPECT_EQ(ints(a), (std::vector<int>{0, 2}));
    x = 9, a.set(0, &x);
    int out = 0;
    a.get(0, &out);
    EXPECT_EQ(out, 9);
    a.remove_all();
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 4);
}

TEST(RecordArray, Pointers)
{
    // The elements are the pointers themselves, so get_ptr() yields the stored address and not the
    // address of its slot.
    RecordArray a(1, 1, int(sizeof(void *)));
    int p, q;
    a.append_ptr(&p);
    a.insert_ptr(0, &q);
    EXPECT_EQ(a.get_ptr(0), &q);
    EXPECT_EQ(a.get_ptr(1), &p);
    a.set_ptr(1, &q);
    EXPECT_EQ(a.get_ptr(1), &q);
}

std::vector<int> g_released;
void remember(void *element)
{
    // The hook gets the address of the element inside the block, so it has to read the value
    // before the slot is reused or freed.
    g_released.push_back(*static_cast<int *>(element));
}

TEST(RecordArray, ReleaseHookLastFirst)
{
    g_released.clear();
    {
        RecordArray a(4, 4, int(sizeof(int)));
        a.set_release_hook(remember);
        // The fifth append exceeds the capacity of 4 and grows it to 8, which destroy_all() later
        // leaves in place.
        for (int i = 0; i < 5; ++i)
            a.append(&i);
        a.destroy(1);
        EXPECT_EQ(g_released, (std::vector<int>{1}));
        a.remove(0); // not released
        EXPECT_EQ(ints(a), (std::vector<int>{2, 3, 4}));
        a.destroy_all();
        EXPECT_EQ(g_released, (std::vector<int>{1, 4, 3, 2}));
        EXPECT_EQ(a.capacity(), 8);

        int v = 7;
        a.append(&v);
        // Runs the hook for what is left, frees the block and zeroes element size and step, so
        // init() has to come before the next append. The hook itself stays set: 9 and 8 are still
        // recorded at the end.
        a.release();
        EXPECT_FALSE(a.has_block());
        EXPECT_EQ(a.count(), 0);
        EXPECT_EQ(a.element_size(), 0);
        EXPECT_EQ(a.grow_step(), 0);
        EXPECT_EQ(g_released.back(), 7);

        a.init(2, 2, int(sizeof(int)));
        v = 8;
        a.append(&v);
        v = 9;
        a.append(&v);
    } // the destructor releases as well
    EXPECT_EQ(g_released, (std::vector<int>{1, 4, 3, 2, 7, 9, 8}));
}

TEST(RecordArray, FailedAllocationKeepsContents)
{
    // The request below comes to 2^30 * 2^20 = 2^50 bytes; a product held in 32 bits would wrap to
    // 0 and seem to succeed.
    RecordArray a(2, 1, 1 << 20);
    ASSERT_EQ(a.status(), 0);
    std::vector<char> e(1 << 20, 'e');
    a.append(e.data());
    // 2^30 elements of 1 MiB cannot be had: status 1, array untouched.
    EXPECT_EQ(a.set_capacity(1 << 30), 1);
    EXPECT_EQ(a.status(), 1);
    EXPECT_EQ(a.capacity(), 2);
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(static_cast<char *>(a[0])[12345], 'e');
    // Asking for the capacity it already has succeeds and clears the earlier error status.
    EXPECT_EQ(a.set_capacity(2), 0);
    EXPECT_EQ(a.status(), 0);

    // A constructor has no return value, so the failure is visible only in status() and the zero
    // capacity.
    RecordArray b(1 << 30, 1, 1 << 20);
    EXPECT_EQ(b.status(), 1);
    EXPECT_EQ(b.capacity(), 0);
}

TEST(RecordArrayDeath, GuardedPositions)
{
    // Each EXPECT_EXIT statement runs in a child process, so the array here keeps its two elements
    // throughout. The guard goes by the count of 2, not the capacity of 4: position 2 is refused
    // although the block has room.
    RecordArray a(4, 4, int(sizeof(int)));
    int v = 1;
    EXPECT_EXIT(a.remove(0), testing::ExitedWithCode(1), GUARD);
    a.append(&v);
    a.append(&v);
    EXPECT_EXIT(a.remove(2), testing::ExitedWithCode(1), GUARD);
    EXPECT_EXIT(a.destroy(-1), testing::ExitedWithCode(1), GUARD);
    EXPECT_EXIT(a.set(2, &v), testing::ExitedWithCode(1), GUARD);
    EXPECT_EXIT(a.get(5, &v), testing::ExitedWithCode(1), GUARD);
    EXPECT_EXIT(a.get_ptr(2), testing::ExitedWithCode(1), GUARD);
    EXPECT_EXIT(a.at<int>(2) = 0, testing::ExitedWithCode(1), GUARD);
    EXPECT_EXIT(a[-1], testing::ExitedWithCode(1), GUARD);
    EXPECT_EXIT(a.insert(3, &v), testing::ExitedWithCode(1),
                "Assertion failed at clusters line [0-9]+: pn >= 0 && pn <= cnt");
}

// ---------------------------------------------------------------------------
// StringArray

class TempDir : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.made()); }
    std::string path(const char *name) const { return dir + "/" + name; }
    ScratchDir scratch{"zel-clusters-"};
    // Has to stay below scratch: members are initialised in declaration order and this one reads
    // scratch.path().
    std::string dir = scratch.path();
};

TEST(StringArray, LongestShortestAndCopies)
{
    StringArray a(2, 2);
    char text[8] = "abc";
    a.append(text);
    text[0] = 'X'; // the array holds its own copy
    a.append("");
    a.append("hello");
    a.append(nullptr);
    EXPECT_EQ(a.count(), 4);
    EXPECT_STREQ(a.get(0), "abc");
    EXPECT_STREQ(a[3], "");
    EXPECT_EQ(a.longest(), 5);
    EXPECT_EQ(a.shortest(), 0);
    a.destroy(2);
    EXPECT_EQ(a.longest(), 5); // never recomputed

    StringArray fresh;
    EXPECT_EQ(fresh.longest(), 0);
    // The largest int is the starting value, so that the first string's length can replace it as
    // the minimum.
    EXPECT_EQ(fresh.shortest(), 2147483647);
}

TEST(StringArray, SetInsertGet)
{
    StringArray a(8, 8);
    a.append("one");
    a.append("two");
    a.set(1, "x");
    EXPECT_EQ(a.count(), 2);
    EXPECT_STREQ(a.get(1), "x");
    a.insert(0, "zero");
    char out[16];
    EXPECT_STREQ(a.get(0, out), "zero");
    EXPECT_STREQ(a.get(1), "one");
    EXPECT_EXIT(a.get(3), testing::ExitedWithCode(1), GUARD);
    EXPECT_EXIT(a.set(3, "y"), testing::ExitedWithCode(1), GUARD);
}

std::vector<std::string> g_freed;
void note_text(void *element)
{
    // The element is a char pointer, hence the extra level. Reading the text here needs the hook
    // to run before the string is freed.
    g_freed.push_back(*static_cast<char **>(element));
}

TEST(StringArray, DestroyAllFreesLastFirst)
{
    g_freed.clear();
    StringArray a(4, 4);
    a.set_release_hook(note_text);
    a.append("a");
    a.append("b");
    a.append("c");
    a.destroy_all();
    EXPECT_EQ(g_freed, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 4);
    a.append("d");
    a.release();
    EXPECT_FALSE(a.has_block());
    EXPECT_EQ(g_freed.back(), "d");
}

TEST_F(TempDir, SaveAndLoad)
{
    StringArray empty;
    EXPECT_EQ(empty.save(path("empty").c_str()), 0);
    EXPECT_EQ(read_file(path("empty")), "");

    StringArray a;
    a.append("first");
    a.append("");
    a.append("with space");
    EXPECT_EQ(a.save(path("list").c_str()), 0);
    EXPECT_EQ(read_file(path("list")), "first\n\nwith space\n");

    StringArray b;
    EXPECT_EQ(b.load(path("list").c_str(), 512), 0);
    ASSERT_EQ(b.count(), 3);
    EXPECT_STREQ(b[0], "first");
    EXPECT_STREQ(b[1], "");
    EXPECT_STREQ(b[2], "with space");

    EXPECT_EQ(b.load(path("missing").c_str(), 512), -1);
    EXPECT_EQ(a.save(path("no/such/dir").c_str()), -1);
    // Writes to this device fail for lack of space, but buffered output notices only when flushed.
    // Systems without the device skip the check.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(a.save("/dev/full"), -1); // short write at flush
    }
}

TEST_F(TempDir, LoadCutsLongLinesAndKeepsAnUnterminatedLastLine)
{
    struct Case {
        const char *name;
        std::string bytes;
        // Counts the terminator, as a buffer size does: 5 allows pieces of four characters. With
        // "abcd\nz" the newline no longer fits the first piece and is read alone, which yields the
        // empty element. A limit of 1 has no room for text, yet must still advance.
        int max_line;
        std::vector<std::string> elements;
    } cases[] = {
        {"last line without newline", "a\nlast", 512, {"a", "last"}},
        {"only empty lines", "\n\n", 512, {"", ""}},
        {"empty file", "", 512, {}},
        // Pieces of max_line - 1 characters; only the piece with the newline loses it.
        {"long line in pieces", "abcdefghij\nxy\n", 5, {"abcd", "efgh", "ij", "xy"}},
        {"piece ends right before newline", "abcd\nz", 5, {"abcd", "", "z"}},
        {"long unterminated", "abcdefgh", 5, {"abcd", "efgh"}},
        {"tiny limit still ends", "ab\n", 1, {"a", "b", ""}},
    };
    for (const Case &c : cases) {
        std::string p = path("in");
        write_file(p, c.bytes);
        StringArray a(2, 2);
        EXPECT_EQ(a.load(p.c_str(), c.max_line), 0) << c.name;
        std::vector<std::string> got;
        for (int i = 0; i < a.count(); ++i)
            got.push_back(a[i]);
        EXPECT_EQ(got, c.elements) << c.name;
    }
}

} // namespace
