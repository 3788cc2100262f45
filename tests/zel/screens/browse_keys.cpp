// The keys of the list that view a file: Enter, "+", "=", B, Alt+B, and
// Right with Lynx navigation; B with a selection and Right without Lynx
// navigation view nothing.
#include "file_list.h"
#include "fixture.h"

#include "zel.h"
#include "zelfiles.h"
#include "zellist.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zelreport.h"
#include "zelview.h"

#include "platform.h"

#include <string>

namespace {

class BrowseKeys : public FileListTest {
protected:
    void SetUp() override
    {
        ui_attach();
        FileListTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(plat_chdir(dir.c_str()), 0);
        work_path.assign((dir + "/").c_str());
        write_file(dir + "/a.txt", "hello viewer\n");
        rescan_files(0);
        ASSERT_EQ(files_count, 1);
        opt.internal_viewer = 1;
    }

    // The key views the file when it leaves the viewer's page on screen
    // waiting for the next key.
    bool views(int key)
    {
        con_clear(7);
        push_keys({'x'});
        try {
            handle_key(key);
        } catch (const MemoryKeysEmpty &) {
            return screen_row(1).rfind("hello viewer ", 0) == 0 &&
                   screen_row(25).rfind("| PekViewer v3.00 |", 0) == 0;
        }
        while (con_key_waiting())
            con_read_key();
        return false;
    }
};

TEST_F(BrowseKeys, KeysThatViewTheCurrentFile)
{
    for (int k : {KC_ENTER, int('+'), int('='), int('b'), int('B'), KC_ALT_B})
        EXPECT_TRUE(views(k)) << k;
    opt.lynx_navigation = 1;
    EXPECT_TRUE(views(KC_RIGHT));
}

TEST_F(BrowseKeys, SelectionOrNoLynxNavigationViewsNothing)
{
    opt.lynx_navigation = 0;
    EXPECT_FALSE(views(KC_RIGHT));
    handle_key(' '); // select the file
    ASSERT_EQ(totals.sel_count, 1);
    EXPECT_FALSE(views('b'));
    EXPECT_TRUE(views(KC_ALT_B)); // Alt+B views the current file all the same
}

} // namespace
