// The directory tree and directory sizes on one generated tree (100000
// directories, 300000 files by default): tree_rebuild against
// `find DIR -type d`, dir_size against `du -sb DIR`, and the memory of the
// loaded tree against the size of zel.tre. One run of each, after one
// warming walk; prints the times and their ratios.
//
//   bench_tree DIR [directories] [files]   (DIR/tree is made unless it exists)
#include "clusters.h"
#include "platform.h"
#include "zelhook.h"
#include "zelopt.h"
#include "zelsizes.h"
#include "zelstate.h"
#include "zeltree.h"

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double time_shell(const std::string &cmd)
{
    double t0 = now();
    if (std::system((cmd + " >/dev/null").c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    return now() - t0;
}

// Ten directories per level below each directory, breadth first, until
// there are enough; the files go round the directories.
void make_fixture(const std::string &root, int dirs, int files)
{
    std::vector<std::string> all{root};
    for (size_t next = 0; int(all.size()) - 1 < dirs; next++) {
        for (int i = 0; i < 10 && int(all.size()) - 1 < dirs; i++) {
            std::string d = all[next] + "d" + std::to_string(i) + "/";
            fs::create_directory(d);
            all.push_back(d);
        }
    }
    for (int i = 0; i < files; i++) {
        std::ofstream f(all[1 + size_t(i) % (all.size() - 1)] + "f" + std::to_string(i) + ".txt");
        f << std::string(size_t(i % 97), 'x');
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    std::string root = std::string(argv[1]) + "/tree/";
    int dirs = argc > 2 ? std::atoi(argv[2]) : 100000;
    int files = argc > 3 ? std::atoi(argv[3]) : 300000;
    // A tree left from an earlier run in DIR is used again as it is.
    if (!fs::exists(root)) {
        fs::create_directories(root);
        std::fprintf(stderr, "making %d directories and %d files...\n", dirs, files);
        make_fixture(root, dirs, files);
    }
    std::string q = plat_shell_quote(root.c_str());

    set_option_defaults();
    opt.auto_tree = 0;
    state_kept = true;
    tree_file.assign((std::string(argv[1]) + "/zel.tre").c_str());
    OpHook quiet;

    time_shell("find " + q + " -type d"); // warm the caches for all
    double t_find = time_shell("find " + q + " -type d");
    struct rusage r0, r1;
    getrusage(RUSAGE_SELF, &r0);
    double t0 = now();
    tree_rebuild(root.c_str(), quiet);
    double t_rebuild = now() - t0;
    getrusage(RUSAGE_SELF, &r1);
    auto secs = [](const timeval &a, const timeval &b) {
        return double(b.tv_sec - a.tv_sec) + double(b.tv_usec - a.tv_usec) / 1e6;
    };
    double user = secs(r0.ru_utime, r1.ru_utime), sys = secs(r0.ru_stime, r1.ru_stime);
    int lines = dir_tree.count();

    double t_du = time_shell("du -sb " + q);
    t0 = now();
    double size = dir_size(root.c_str(), quiet);
    double t_size = now() - t0;

    tree_save(quiet);
    dir_tree.destroy_all();
    malloc_trim(0);
    size_t before = mallinfo2().uordblks;
    tree_load(quiet);
    size_t held = mallinfo2().uordblks - before;
    double file_bytes = double(fs::file_size(tree_file.c_text()));

    std::printf("tree lines:          %d\n", lines);
    std::printf("find -type d:        %.3f s\n", t_find);
    std::printf("tree_rebuild:        %.3f s (user %.3f, system %.3f)\n", t_rebuild, user, sys);
    std::printf("ratio:               %.2fx (target <= 1.00x)\n", t_rebuild / t_find);
    std::printf("du -sb:              %.3f s\n", t_du);
    std::printf("dir_size:            %.3f s (%.0f bytes)\n", t_size, size);
    std::printf("ratio:               %.2fx (target <= 1.00x)\n", t_size / t_du);
    std::printf("zel.tre:             %.1f MiB\n", file_bytes / 1048576.0);
    std::printf("loaded tree:         %.1f MiB\n", double(held) / 1048576.0);
    std::printf("ratio:               %.2fx (target <= 2.00x)\n", double(held) / file_bytes);
    dir_tree.destroy_all();
    return 0;
}
