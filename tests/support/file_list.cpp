#include "file_list.h"

#include "dkstring.h"
#include "platform.h"
#include "scroll.h"
#include "zel.h"
#include "zelfiles.h"
#include "zelopt.h"
#include "zelreport.h"
#include "zelview.h"
#include "zelwatch.h"

#include "modal.h"

#include <cstdio>
#include <cstdlib>

void FileListTest::SetUp()
{
    ui_attach();
    ScreenTest::SetUp();
    set_option_defaults();
    for (String &c : ext_colors)
        c.assign("");
    opt.show_owner = opt.show_group = opt.show_time = 0;
    ASSERT_EQ(plat_make_temp_dir("zellist", dir), 0);
    // The work path is the fixture's directory, as if ZEL started in it.
    ASSERT_EQ(plat_chdir(dir.c_str()), 0);
    work_path.assign((dir + "/").c_str());
    // The list is read from the directory: a source an earlier test chose
    // (an archive, a panelizer) would otherwise outlive it.
    work_mode = WM_NORMAL;
    archive_name.assign("");
    archive_path.assign("");
    external_panelizer.assign("");
    panelize_list.destroy_all();
    files_mask.assign("*");
    files_mask_list.split("*");
    file_list_index.wrap = 0;
    // As the program does once at start-up; the status lines start blank
    // on the new console.
    modal_set_backdrop(redraw_list_screen);
    status_line1("", 15);
    status_line2("", 15);
}

void FileListTest::TearDown()
{
    // The directory goes: its watch must not take a later test elsewhere.
    watch_stop();
    clear_files_list();
    plat_chdir("/");
    std::system(("rm -rf '" + dir + "'").c_str());
    ScreenTest::TearDown();
}

void FileListTest::file(const std::string &name, int size)
{
    std::FILE *f = std::fopen((dir + "/" + name).c_str(), "w");
    ASSERT_TRUE(f);
    for (int i = 0; i < size; i++)
        std::fputc('x', f);
    std::fclose(f);
}

void FileListTest::subdir(const std::string &name)
{
    ASSERT_EQ(plat_mkdir((dir + "/" + name).c_str(), 0755), 0);
}
