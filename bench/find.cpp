// Times file find in the real program against find and grep.
//
//   find_bench ZEL WORK [FILES]   builds a tree of FILES files (300000) under
//                                 WORK/tree, then times on a warm cache, the
//                                 best of five rounds that alternate the
//                                 tools, a name search against
//                                 find DIR -iname PATTERN and a content search
//                                 against grep -rl -F, and prints the ratios.
//
// The program runs in a pseudo-terminal of 80x25 and is driven by its keys;
// its time runs from the Enter that starts the walk to the browser on screen.
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

const char NEEDLE[] = "zel-bench-needle";

void build_tree(const std::string &root, long files)
{
    mkdir(root.c_str(), 0755);
    const long per_dir = 1000;
    std::string body(200, 'x');
    for (long d = 0; d * per_dir < files; d++) {
        std::string dir = root + "/d" + std::to_string(d);
        mkdir(dir.c_str(), 0755);
        for (long i = 0; i < per_dir && d * per_dir + i < files; i++) {
            long n = d * per_dir + i;
            static const char *const exts[] = {".c", ".h", ".txt", ".o"};
            std::string path = dir + "/f" + std::to_string(n) + exts[n % 4];
            FILE *f = std::fopen(path.c_str(), "w");
            if (!f) {
                std::perror(path.c_str());
                std::exit(1);
            }
            std::fputs(body.c_str(), f);
            if (n % 97 == 0)
                std::fputs(NEEDLE, f);
            std::fclose(f);
        }
    }
}

double run_shell(const std::string &cmd)
{
    auto t0 = Clock::now();
    if (std::system(cmd.c_str()) < 0)
        std::exit(1);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Pty {
    int fd = -1;
    pid_t pid = -1;
    std::string seen;

    void start(const std::string &zel, const std::string &dir, const std::string &home)
    {
        struct winsize ws {};
        ws.ws_row = 25;
        ws.ws_col = 80;
        pid = forkpty(&fd, nullptr, nullptr, &ws);
        if (pid < 0) {
            std::perror("forkpty");
            std::exit(1);
        }
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            setenv("HOME", home.c_str(), 1);
            setenv("TERM", "xterm", 1);
            execl(zel.c_str(), zel.c_str(), (char *)nullptr);
            _exit(127);
        }
    }
    // Takes what the program wrote until it has been quiet for ms.
    void drain(int ms)
    {
        char buf[65536];
        struct pollfd pfd {fd, POLLIN, 0};
        while (poll(&pfd, 1, ms) > 0) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                return;
            seen.append(buf, size_t(n));
        }
    }
    void send(const char *keys) { (void)!write(fd, keys, std::strlen(keys)); }
    // Reads the output until it holds text (only output after mark counts).
    void wait_for(const char *text, size_t mark = 0)
    {
        char buf[65536];
        while (seen.find(text, mark) == std::string::npos) {
            struct pollfd pfd {fd, POLLIN, 0};
            if (poll(&pfd, 1, 5000) == 0) {
                std::fprintf(stderr, "no \"%s\" after five seconds of silence: %s\n", text, seen.substr(mark).c_str());
                std::exit(1);
            }
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) {
                std::fprintf(stderr, "the program ended before \"%s\": %s\n", text, seen.c_str());
                std::exit(1);
            }
            seen.append(buf, size_t(n));
        }
    }
    void finish()
    {
        send("q");
        wait_for("\x1b[?1049l", seen.size()); // the terminal given back
        int status = 0;
        waitpid(pid, &status, 0);
        close(fd);
    }
};

// The keys up to the start path, then the Enter that starts the walk; the
// seconds until the browser shows.
double time_zel(Pty &p, const char *before_walk)
{
    size_t start = p.seen.size();
    p.send(before_walk);
    p.wait_for("start path:", start);
    p.drain(300); // the prompts have taken their keys and shown the path
    size_t mark = p.seen.size();
    auto t0 = Clock::now();
    p.send("\r");
    p.wait_for("find results", mark);
    double t = std::chrono::duration<double>(Clock::now() - t0).count();
    p.drain(300);
    p.send("\x1b");
    p.drain(300);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: find_bench ZEL WORK [FILES]\n");
        return 2;
    }
    std::string zel = argv[1], work = argv[2];
    long files = argc > 3 ? std::atol(argv[3]) : 300000;
    std::string tree = work + "/tree", home = work + "/home";
    mkdir(home.c_str(), 0700);
    std::printf("building a tree of %ld files...\n", files);
    build_tree(tree, files);
    run_shell("find '" + tree + "' > /dev/null"); // warm the cache
    run_shell("grep -rl -F " + std::string(NEEDLE) + " '" + tree + "' > /dev/null");
    Pty p;
    p.start(zel, tree, home);
    p.wait_for("for help");
    // N, the mask typed over the offered "*", then the start path as offered;
    // Alt+N, S (case kept, as grep -F), the pattern, the mask "*".
    std::string content = std::string("\x1bns") + NEEDLE + "\r*\r";
    double t_find = 1e9, t_grep = 1e9, t_name = 1e9, t_content = 1e9;
    for (int round = 0; round < 5; round++) {
        t_find = std::min(t_find, run_shell("find '" + tree + "' -iname '*7.H' > /dev/null"));
        t_name = std::min(t_name, time_zel(p, "n*7.H\r"));
        t_grep = std::min(t_grep, run_shell("grep -rl -F " + std::string(NEEDLE) + " '" + tree + "' > /dev/null"));
        t_content = std::min(t_content, time_zel(p, content.c_str()));
    }
    std::printf("name search:    zel %.3f s, find -iname %.3f s, ratio %.2f (target <= 1.0)\n", t_name,
                t_find, t_name / t_find);
    std::printf("content search: zel %.3f s, grep -rl -F %.3f s, ratio %.2f (target <= 1.2)\n", t_content,
                t_grep, t_content / t_grep);
    p.finish();
    return 0;
}
