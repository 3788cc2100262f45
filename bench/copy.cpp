// The copy engine in-process, against cp -a: one large file from the work
// directory to another file system (disk to tmpfs), and a tree of 20000
// files of 1-8 KiB in 200 directories copied within each of the two. The
// engine reports through the program's own hook onto a memory console, so
// the break checks and status texts are paid for as in the program. The
// figures of record come from bench/copy.sh (the real program in a
// pseudo-terminal); this driver is for profiling the engine alone under
// perf, strace -c or callgrind, without a terminal in the way.
//   copy_bench <work dir> <dir on another file system> [MiB of the large file]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console.h"
#include "console_memory.h"
#include "platform.h"
#include "zelcopy.h"
#include "zelopt.h"
#include "zelreport.h"

namespace {

double seconds_of(void (*fn)(const std::string &, const std::string &), const std::string &a,
                  const std::string &b)
{
    auto t0 = std::chrono::steady_clock::now();
    fn(a, b);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void run_cp(const std::string &from, const std::string &to)
{
    std::string cmd = "cp -a '" + from + "' '" + to + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "cp failed\n");
}

void run_zel(const std::string &from, const std::string &to)
{
    CopyState st{};
    FileStatus fs;
    plat_lstat(from.c_str(), fs);
    CopyResult r = mode_is_dir(fs.mode) ? copy_dir(from.c_str(), to.c_str(), st)
                                        : copy_file(from.c_str(), to.c_str(), st);
    if (r != CR_OK)
        std::fprintf(stderr, "zel copy failed: %d\n", int(r));
}

void remove_tree(const std::string &path)
{
    std::system(("rm -rf '" + path + "'").c_str());
}

void make_big(const std::string &path, long mib)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    std::vector<char> block(1 << 20);
    unsigned x = 12345;
    for (long i = 0; i < mib; i++) {
        for (char &c : block)
            c = char(x = x * 1103515245 + 12345);
        std::fwrite(block.data(), 1, block.size(), f);
    }
    std::fclose(f);
}

void make_tree(const std::string &root)
{
    plat_mkdir(root.c_str(), 0755);
    std::vector<char> bytes(8 << 10, 'z');
    unsigned x = 777;
    for (int d = 0; d < 200; d++) {
        std::string dir = root + "/d" + std::to_string(d);
        plat_mkdir(dir.c_str(), 0755);
        for (int i = 0; i < 100; i++) {
            x = x * 1103515245 + 12345;
            size_t size = 1024 + (x >> 8) % (7 * 1024 + 1);
            FILE *f = std::fopen((dir + "/f" + std::to_string(i)).c_str(), "wb");
            std::fwrite(bytes.data(), 1, size, f);
            std::fclose(f);
        }
    }
}

// Best of three, alternating the two tools so that neither gets the warmer
// cache; the copies go into the directory to.
void compare(const char *what, const std::string &from, const std::string &to, double limit)
{
    double best_cp = 1e9, best_zel = 1e9;
    for (int round = 0; round < 3; round++) {
        std::string a = to + "/cp_out", b = to + "/zel_out";
        std::system("sync");
        best_cp = std::min(best_cp, seconds_of(run_cp, from, a));
        std::system("sync");
        best_zel = std::min(best_zel, seconds_of(run_zel, from, b));
        remove_tree(a);
        remove_tree(b);
    }
    std::printf("%-44s cp -a %8.3f s   zel %8.3f s   ratio %5.2f (target <= %.2f)\n", what,
                best_cp, best_zel, best_zel / best_cp, limit);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: copy_bench <work dir> <dir on another file system> [MiB]\n");
        return 2;
    }
    std::string work = argv[1], other = argv[2];
    long mib = argc > 3 ? std::atol(argv[3]) : 1024;
    con_use_memory(80, 25);
    con_open();
    set_option_defaults();
    opt.allow_beep = 0;
    ui_attach();
    if (!copy_buff_acquire())
        return 1;

    make_big(work + "/big", mib);
    char label[64];
    std::snprintf(label, sizeof label, "one file of %ld MiB, disk to tmpfs", mib);
    compare(label, work + "/big", other, 1.05);
    remove_tree(work + "/big");
    make_tree(work + "/tree");
    compare("20000 files of 1-8 KiB, 200 dirs, on disk", work + "/tree", work, 1.0);
    remove_tree(work + "/tree");
    make_tree(other + "/tree");
    compare("20000 files of 1-8 KiB, 200 dirs, on tmpfs", other + "/tree", other, 1.0);
    remove_tree(other + "/tree");

    copy_buff_release();
    con_close();
    return 0;
}
