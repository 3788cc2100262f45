// The viewer of the real program in a pseudo-terminal against the tools a
// user would use instead, on one generated text file of 80-character lines:
// opening and drawing the first page, End to the last line against wc -l,
// and a search for a word near the end against grep -b -F -m1.
//   viewer_bench <zel binary> <work dir> [MiB]
#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The file: numbered lines of 79 characters and a line feed, a line with
// the word NEEDLE 1000 lines before the end, and a last line that no other
// line resembles.
long make_text(const std::string &path, long mib)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return -1;
    long lines = mib * 1024 * 1024 / 80;
    char row[96];
    for (long i = 1; i < lines; i++) {
        const char *word = i == lines - 1000 ? "NEEDLE" : "lorem ";
        std::snprintf(row, sizeof row, "line %010ld %s%-56s\n", i, word, "ipsum dolor sit amet consectetur adipiscing elit sed do");
        std::fwrite(row, 1, 80, f);
    }
    std::fputs("THE END OF THE FILE\n", f);
    std::fclose(f);
    return lines;
}

struct Zel {
    int fd = -1;
    pid_t pid = -1;
    std::string seen; // everything the program wrote since the last send

    bool start(const std::string &binary, const std::string &dir)
    {
        struct winsize ws = {25, 80, 0, 0};
        pid = forkpty(&fd, nullptr, nullptr, &ws);
        if (pid < 0)
            return false;
        if (pid == 0) {
            // The file alone in the start directory (the cursor is on it),
            // the state directory elsewhere.
            std::string home = dir + "/home";
            mkdir(home.c_str(), 0700);
            if (chdir((dir + "/files").c_str()) != 0)
                _exit(127);
            setenv("HOME", home.c_str(), 1);
            setenv("TERM", "xterm", 1);
            unsetenv("PAGER");
            execl(binary.c_str(), binary.c_str(), (char *)nullptr);
            _exit(127);
        }
        return true;
    }

    // Reads until text has been written and then nothing more for quiet_ms;
    // the time of the last byte after t0, or -1 when the text never came.
    double wait_for(const char *text, Clock::time_point t0, int quiet_ms = 300, int limit_s = 120)
    {
        double last = -1;
        bool found = false;
        for (;;) {
            struct pollfd p = {fd, POLLIN, 0};
            int r = poll(&p, 1, found ? quiet_ms : 100);
            if (r > 0) {
                char b[65536];
                ssize_t n = read(fd, b, sizeof b);
                if (n <= 0)
                    return -1;
                last = since(t0);
                seen.append(b, size_t(n));
                found = found || seen.find(text) != std::string::npos;
                continue;
            }
            if (found)
                return last;
            if (since(t0) > limit_s)
                return -1;
        }
    }

    Clock::time_point send(const char *keys)
    {
        seen.clear();
        auto t0 = Clock::now();
        if (write(fd, keys, std::strlen(keys)) < 0)
            std::perror("write");
        return t0;
    }

    void stop()
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        close(fd);
    }
};

double timed(const std::string &cmd)
{
    auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    return since(t0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: viewer_bench <zel binary> <work dir> [MiB]\n");
        return 2;
    }
    char *real = realpath(argv[1], nullptr);
    std::string zel = real ? real : argv[1], dir = argv[2];
    std::free(real);
    long mib = argc > 3 ? std::atol(argv[3]) : 1024;
    mkdir((dir + "/files").c_str(), 0700);
    std::string file = dir + "/files/text.txt";
    long lines = make_text(file, mib);
    if (lines < 0)
        return 1;
    // Both sides read from the page cache.
    timed("cat '" + file + "' > /dev/null");

    Zel z;
    if (!z.start(zel, dir))
        return 1;
    if (z.wait_for("text.txt", Clock::now()) < 0) {
        std::fprintf(stderr, "zel did not start: %s\n", z.seen.c_str());
        return 1;
    }
    double open = z.wait_for("PekViewer v3.00", z.send("b"), 100);
    double end = z.wait_for("THE END OF THE FILE", z.send("\033OF"), 300);
    z.send("\033OH");
    z.wait_for("", Clock::now(), 300);
    auto t0 = z.send("sNEEDLE\r"); // with case, as grep -F
    double find = z.wait_for("found at", t0, 300);
    z.send("qq");
    z.stop();

    double wc = timed("wc -l < '" + file + "' > /dev/null");
    double grep = timed("LC_ALL=C grep -b -F -m1 NEEDLE '" + file + "' > /dev/null");

    std::printf("viewer on %ld MiB, %ld lines of 80 characters\n", mib, lines);
    std::printf("open and first page: %8.4f s (target under 0.005 s)\n", open);
    std::printf("End to the last line: %8.3f s   wc -l: %8.3f s   ratio %.2f (target at most 2)\n", end, wc,
                end / wc);
    std::printf("search near the end: %8.3f s   grep -b -F -m1: %8.3f s   ratio %.2f (target at most 3)\n",
                find, grep, find / grep);
    return open < 0 || end < 0 || find < 0;
}
