// Entering a tar.gz of 20000 members in the real program, in a pseudo
// terminal, against tar -tzvf listing the same file; best of five rounds
// each, in one run.
//   archive_bench <work dir> <zel binary> <directory holding rx_auto>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Reads what the program writes until text shows up after `from` (or,
// with text null, until it has been quiet for quiet_ms); false at the end
// of its output.
bool read_until(int fd, std::string &out, size_t from, const char *text, int quiet_ms)
{
    char buf[65536];
    for (;;) {
        if (text && out.find(text, from) != std::string::npos)
            return true;
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, text ? 10000 : quiet_ms);
        if (r == 0)
            return !text;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        out.append(buf, size_t(n));
    }
}

// One entry into the archive: the seconds from Enter to the archive's list
// on the screen; negative when the program did not get there.
double enter_once(const std::string &work, const std::string &zel, const std::string &scripts)
{
    int fd;
    winsize ws{25, 80, 0, 0};
    pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid == 0) {
        if (chdir((work + "/arc").c_str()) != 0)
            _exit(127);
        std::string path = scripts + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        setenv("PATH", path.c_str(), 1);
        setenv("HOME", (work + "/home").c_str(), 1);
        setenv("TMPDIR", work.c_str(), 1);
        setenv("TERM", "xterm-256color", 1);
        execl(zel.c_str(), zel.c_str(), (char *)nullptr);
        _exit(127);
    }
    std::string out;
    double seconds = -1;
    if (read_until(fd, out, 0, "pack.tar.gz", 0) && read_until(fd, out, 0, nullptr, 300)) {
        size_t from = out.size();
        auto t0 = Clock::now();
        // The message is written with the first screen of the archive's
        // list, in the same update.
        if (write(fd, "\r", 1) == 1 && read_until(fd, out, from, "ARCHIVE mode activated", 0))
            seconds = since(t0);
    }
    if (seconds < 0 && std::getenv("ARCHIVE_BENCH_DEBUG"))
        std::fwrite(out.data(), 1, out.size(), stderr);
    if (write(fd, "q", 1) != 1)
        kill(pid, SIGTERM);
    read_until(fd, out, out.size(), "\x01never", 0);
    close(fd);
    waitpid(pid, nullptr, 0);
    return seconds;
}

double tar_once(const std::string &work)
{
    auto t0 = Clock::now();
    if (std::system(("tar -tzvf '" + work + "/arc/pack.tar.gz' >/dev/null").c_str()) != 0)
        return -1;
    return since(t0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: archive_bench <work dir> <zel binary> <directory holding rx_auto>\n");
        return 2;
    }
    std::string work = argv[1], zel = argv[2], scripts = argv[3];
    // 20000 members of 0-299 bytes at the archive's top, so that entering
    // lists every one of them.
    std::string make = "cd '" + work + "' && mkdir -p src arc home/_zel && cd src && "
                       "i=0; while [ $i -lt 20000 ]; do printf \"%0$((i % 300))d\" 0 > "
                       "\"$(printf 'file%05d.txt' $i)\"; i=$((i + 1)); done && "
                       "tar -czf ../arc/pack.tar.gz . && cd .. && rm -rf src && "
                       "echo 'archive=*.tar.gz' > home/_zel/zel.cfg";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "cannot make the archive\n");
        return 1;
    }
    double best_tar = 1e9, best_zel = 1e9;
    for (int round = 0; round < 5; round++) {
        double t = tar_once(work), z = enter_once(work, zel, scripts);
        if (t < 0 || z < 0) {
            std::fprintf(stderr, "round %d failed (tar %.3f, zel %.3f)\n", round, t, z);
            return 1;
        }
        best_tar = std::min(best_tar, t);
        best_zel = std::min(best_zel, z);
    }
    std::printf("%-40s tar -tzvf %7.3f s   zel %7.3f s   ratio %5.2f (target <= 1.3)\n",
                "entering a tar.gz of 20000 members", best_tar, best_zel, best_zel / best_tar);
    return 0;
}
