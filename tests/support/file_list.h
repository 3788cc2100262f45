// Screen tests of the file list over a fresh temporary directory.
//
//   class MyTest : public FileListTest { ... };
//   file("a.txt", 5);                   // five bytes in dir/a.txt
//   subdir("sub");
//
// Every test starts on an 80x25 memory console, in dir as the work path and
// the current directory, with the program state reset (the option defaults,
// no extension colours, the mask "*", the normal work mode reading the
// directory itself, a list that does not wrap...), the owner, group and time
// columns off (they vary by machine), and the list screen as the backdrop
// of menus and prompts; the directory is removed at the end, also when an
// assertion failed.
#pragma once

#include "fixture.h"
#include "screen.h"

#include <string>

class FileListTest : public ScreenTest {
protected:
    ScratchDir scratch{"zellist"};
    std::string dir; // without the trailing "/"

    void SetUp() override;
    void TearDown() override;

    // A file of size bytes, or a directory, below dir.
    void file(const std::string &name, int size);
    void subdir(const std::string &name);
};
