#include "file_list.h"

#include "platform.h"
#include "zel.h"
#include "zelopt.h"
#include "zelreport.h"
#include "zelview.h"
#include "zelwatch.h"

#include "modal.h"
#include "program_state.h"

#include <cstdio>

void FileListTest::SetUp()
{
    reset_program_state();
    ui_attach();
    ScreenTest::SetUp();
    opt.show_owner = opt.show_group = opt.show_time = 0;
    ASSERT_TRUE(scratch.made());
    dir = scratch.path();
    // The work path is the fixture's directory, as if ZEL started in it.
    ASSERT_EQ(plat_chdir(dir.c_str()), 0);
    work_path.assign((dir + "/").c_str());
    // As the program does once at start-up; the status lines start blank
    // on the new console.
    modal_set_backdrop(redraw_list_screen);
    status_line1("", 15);
    status_line2("", 15);
}

void FileListTest::TearDown()
{
    reset_program_state();
    plat_chdir("/");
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
