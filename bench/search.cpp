// Times search_file against grep on one generated text file.
//
//   search_bench FILE [MIB]   generates FILE (when missing) and prints, for
//                             each case, the best of three runs of grep and
//                             of search_file and their ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dkuti.h"

namespace {

// The vocabulary must stay free of words that could match the patterns in main, such as
// "magnetic", "quick" or "brown"; otherwise an absent case would find something, or a near-the-end
// case would stop early.
const char *const WORDS[] = {
    "the", "of", "and", "to", "in", "is", "that", "for", "it", "as", "was", "with", "be", "by",
    "on", "not", "he", "this", "are", "or", "his", "from", "at", "which", "but", "have", "an",
    "had", "they", "you", "were", "their", "one", "all", "we", "can", "her", "has", "there",
    "been", "if", "more", "when", "will", "would", "who", "so", "no", "file", "manager", "select",
    "directory", "copy", "move", "erase", "tree", "mask", "viewer", "editor", "archive", "size",
    "time", "mode", "owner", "group", "link", "mount", "point", "menu", "key", "line", "screen",
    "colour", "status", "pattern", "search", "match", "string", "array", "record", "option",
    "command", "shell", "macro", "history", "prompt", "target", "source", "block", "buffer",
    "table", "entry", "name", "path", "drive", "system", "hidden", "program", "default", "value",
};
constexpr int NWORDS = sizeof WORDS / sizeof WORDS[0];
const char MARKER[] = "the quick brown fox jumps over the lazy dog";

// The seed is fixed, so the same size gives the same text each time. An existing file at path is
// overwritten.
void generate(const char *path, long mib)
{
    FILE *f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        std::exit(1);
    }
    // The marker goes into the first line that starts within the last MiB: for 256 MiB, at or
    // after byte 267386880 of 268435456. With 1 MiB it is the first line.
    const long total = mib << 20, marker_at = total - (1 << 20);
    unsigned long seed = 12345;
    std::string line;
    bool marked = false;
    // The size is checked only between lines, so the file ends with a whole line at or slightly
    // past total, and main accepts it on the next run.
    for (long written = 0; written < total;) {
        line.clear();
        if (!marked && written >= marker_at) {
            line = MARKER;
            marked = true;
        } else {
            // Gives 4 to 15 words, drawn from the state the previous line left; the first line
            // gets 4, as 12345 >> 33 is 0.
            int n = 4 + int((seed >> 33) % 12);
            for (int i = 0; i < n; i++) {
                // The product wraps modulo 2^64 by design. The shift by 33 takes the upper bits,
                // because the low bits of such a generator repeat after short periods.
                seed = seed * 6364136223846793005UL + 1442695040888963407UL;
                if (i)
                    line += ' ';
                line += WORDS[(seed >> 33) % NWORDS];
            }
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), f);
        written += long(line.size());
    }
    std::fclose(f);
}

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

template <class F> double best_of_three(F f)
{
    double best = 1e9;
    for (int i = 0; i < 3; i++) {
        double t = now();
        f();
        best = std::min(best, now() - t);
    }
    return best;
}

void run_case(const char *title, const char *grep_opt, const char *grep_pat, const char *zel_pat, const char *path)
{
    // The quoting keeps the shell from acting on the spaces and brackets in the patterns. grep's
    // exit status is not looked at, since it is 1 when nothing matches, as the absent cases
    // expect.
    std::string cmd = std::string("LC_ALL=C grep -c ") + grep_opt + " " + plat_shell_quote(grep_pat) + " " +
                      plat_shell_quote(path) + " >/dev/null";
    double tg = best_of_three([&] { plat_system(cmd.c_str()); });
    int64_t result = 0;
    // The result of the last of the three runs is the one printed.
    double tz = best_of_three([&] { result = search_file(zel_pat, path, 0, 0); });
    std::printf("%-34s grep %7.3f s   search_file %7.3f s   ratio %5.2f   (result %lld)\n", title, tg, tz,
                tz / tg, (long long)result);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: search_bench FILE [MIB]\n");
        return 2;
    }
    const char *path = argv[1];
    long mib = argc > 2 ? std::atol(argv[2]) : 256;
    // Any file that is long enough is kept, whatever it holds: one made with 256 MiB also serves a
    // later call with 64, and is then searched in full.
    if (file_size(path) < (mib << 20))
        generate(path, mib);
    // Warm the page cache.
    crc32_file(path, 1 << 20);
    std::printf("file %s, %lld bytes\n", path, (long long)file_size(path));
    run_case("plain, absent (-F)", "-F", "magnetic storm", "magnetic storm", path);
    run_case("plain, near the end (-F)", "-F", "brown fox jumps", "brown fox jumps", path);
    // In the regex cases the pattern for search_file carries a leading ~, while grep is given -E
    // instead.
    run_case("regex, near the end (-E)", "-E", "qu[a-z]+k br.wn", "~qu[a-z]+k br.wn", path);
    run_case("regex, absent (-E)", "-E", "mag[a-z]+ic st.rm", "~mag[a-z]+ic st.rm", path);
    return 0;
}
