#include "zelcopy.h"

#include <cstdlib>

char *copy_buff = nullptr;

CopyTargetPrompt copy_target_prompt = copy_target_path_prompt;

bool copy_buff_acquire()
{
    if (copy_buff)
        return false;
    copy_buff = static_cast<char *>(std::malloc(COPY_BUFF_SIZE));
    return copy_buff != nullptr;
}

void copy_buff_release()
{
    std::free(copy_buff);
    copy_buff = nullptr;
}

bool copy_target_path_prompt(const char *, char *, int) { return false; }

void copy_move_files(bool, int) {}
int copy_file(const char *, const char *, CopyState &) { return CR_ERROR; }
int move_file(const char *, const char *, CopyState &) { return CR_ERROR; }
int copy_dir(const char *, const char *, CopyState &) { return CR_ERROR; }
int move_dir(const char *, const char *, CopyState &) { return CR_ERROR; }
int preserve_attrs(const char *, const char *) { return 1; }
bool paths_differ(const char *, const char *) { return true; }
bool drives_differ(const char *, const char *) { return false; }
double free_space_of(const char *) { return 0; }
void copy_progress(double, double, CopyState &) {}
bool ask_overwrite(const char *, const char *, CopyState &) { return false; }
int choice_menu(const char *, const char *) { return 27; }
void erase_files(bool) {}
int erase_file(const char *, double *) { return 1; }
int erase_tree(const char *, double *) { return 1; }

void cmd_copy() {}
void cmd_copy_current() {}
void cmd_move() {}
void cmd_move_current() {}
void cmd_link() {}
void cmd_link_current() {}
void cmd_erase() {}
void cmd_erase_current() {}
