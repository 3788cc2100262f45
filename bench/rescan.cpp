// Reading and sorting a directory of 64000 entries, against `ls -l` of the
// same directory. Prints both times, their ratio and the peak resident size.
//
//   bench_rescan [entries]
#include "console.h"
#include "console_memory.h"
#include "platform.h"
#include "zel.h"
#include "zelfiles.h"
#include "zelopt.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

// Keeps the fastest of three runs, as a slower one mostly shows outside load; 1e9 lies above any
// real time, so the first run replaces it.
static double seconds_of(void (*fn)(const std::string &), const std::string &arg)
{
    double best = 1e9;
    for (int run = 0; run < 3; run++) {
        auto t0 = std::chrono::steady_clock::now();
        fn(arg);
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

static void run_ls(const std::string &dir)
{
    std::string cmd = "LC_ALL=C ls -l " + plat_shell_quote(dir.c_str()) + " >/dev/null";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "ls failed\n");
}

// Ignores its argument, which is there only to fit seconds_of; main has to set the current
// directory, work_path and the mask beforehand.
static void run_rescan(const std::string &)
{
    rescan_files(0);
}

// A mix like a real large directory: mostly files, some directories and
// links to both.
static void make_fixture(const std::string &dir, int entries)
{
    for (int i = 0; i < entries; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "e%06d%s", i, (i % 3) ? ".txt" : ".c");
        std::string path = dir + name;
        // With 64000 entries this gives 3200 directories, 3200 links and 57600 files. Every link
        // points at entry 0, which is made first and is itself a directory, as 0 % 20 is 0; its
        // name ends in .c because 0 % 3 is 0.
        int kind = i % 20;
        if (kind == 0)
            fs::create_directory(path);
        else if (kind == 1)
            fs::create_symlink(dir + "e000000.c", path);
        else
            std::ofstream(path) << (i % 7 ? "x" : "");
    }
}

int main(int argc, char **argv)
{
    int entries = argc > 1 ? std::atoi(argv[1]) : 64000;
    std::string dir;
    if (plat_make_temp_dir("zel-bench-", dir) != 0)
        return 1;
    // make_fixture appends names straight to dir, so without the slash the entries would land
    // beside the temporary directory.
    dir += "/";
    make_fixture(dir, entries);

    MemoryConsole con(80, 25);
    con_set_backend(&con);
    con_open();
    set_option_defaults();
    opt.tree_sizes = 0;
    plat_chdir(dir.c_str());
    work_path.assign(dir.c_str());
    files_mask.assign("*");
    files_mask_list.split("*");

    run_ls(dir); // warm the directory cache for both
    double t_ls = seconds_of(run_ls, dir);
    double t_zel = seconds_of(run_rescan, dir);

    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    std::printf("entries listed: %d\n", files_count);
    std::printf("ls -l:        %.3f s\n", t_ls);
    std::printf("rescan_files: %.3f s\n", t_zel);
    std::printf("ratio:        %.2fx (target <= 1.00x)\n", t_zel / t_ls);
    // On Linux ru_maxrss is in KiB. It is the peak of this whole process, so making the fixture
    // counts towards it, but the ls children do not.
    std::printf("peak RSS:     %.1f MiB (target < 64 MiB)\n", ru.ru_maxrss / 1024.0);

    clear_files_list();
    con_close();
    // Steps out of the directory before it is removed.
    plat_chdir("/");
    fs::remove_all(dir);
    return 0;
}
