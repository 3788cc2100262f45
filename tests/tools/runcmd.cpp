// runcmd COMMAND [OPTIONS]: the command runner on its own, for the terminal
// tests. Opens the console with the process directory as the work path,
// reads the file list, calls run_command, then shows the result, the
// process directory and the names of the list, and waits for a key.
#include "console.h"
#include "dkstring.h"
#include "platform.h"
#include "zel.h"
#include "zelfiles.h"
#include "zelopt.h"
#include "zeluti.h"

#include <string>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    set_option_defaults();
    files_mask = "*";
    files_mask_list.split("*");
    std::string cwd;
    plat_getcwd(cwd);
    work_path = (cwd + "/").c_str();
    startup_path = work_path;

    con_open();
    con_clear(7);
    rescan_files(0);
    int result = run_command(argv[1], argc > 2 ? argv[2] : "");

    std::string now;
    plat_getcwd(now);
    con_clear(7);
    con_put_at(1, 1, ("result: " + std::to_string(result)).c_str());
    con_put_at(1, 2, ("cwd: " + now).c_str());
    for (int i = 0; i < files_count && i < 18; i++)
        con_put_at(1, 4 + i, (std::string("entry: ") + files_list[i]->name()).c_str());
    con_put_at(1, 23, "press a key");
    con_read_key();
    con_close();
    return 0;
}
