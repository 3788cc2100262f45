// The directory handed over at exit.
#include "zellastdir.h"

#include "platform.h"
#include "textcells.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

LastDir last_dir;

namespace {

constexpr char OPTION[] = "--cwd-file";

// Creates or empties the file; 0 or the error.
int write_text(const char *path, const char *text)
{
    std::FILE *f = nullptr;
    if (int err = plat_open_stream(path, "w", f))
        return err;
    std::fputs(text, f);
    int err = plat_flush(f);
    std::fclose(f);
    return err;
}

// The file name of argument i (after "=" or the next word) and the number
// of words it took; 0 when argument i is no --cwd-file.
int option_words(int argc, char **argv, int i, const char *&file)
{
    const char *a = argv[i];
    size_t n = sizeof OPTION - 1;
    if (std::strncmp(a, OPTION, n) != 0)
        return 0;
    if (a[n] == '=') {
        file = a + n + 1;
        return 1;
    }
    if (a[n] != 0)
        return 0;
    file = i + 1 < argc ? argv[i + 1] : "";
    return i + 1 < argc ? 2 : 1;
}

int bad_file(const char *file, int err)
{
    if (!*file) {
        std::fprintf(stderr, "zel: %s needs a file name\ntry zel --help\n", OPTION);
        return 2;
    }
    std::fprintf(stderr, "zel: %s %s: %s\n", OPTION, text_quoted_for_terminal(file).c_str(),
                 plat_error_text(err));
    return 2;
}

} // namespace

int take_cwd_file(int &argc, char **argv)
{
    int kept = 1, i = 1;
    while (i < argc && std::strcmp(argv[i], "--") != 0) {
        const char *file = nullptr;
        int words = option_words(argc, argv, i, file);
        if (words == 0) {
            argv[kept++] = argv[i++];
            continue;
        }
        if (!*file)
            return bad_file(file, 0);
        last_dir.cwd_file = file;
        i += words;
    }
    while (i < argc)
        argv[kept++] = argv[i++];
    argc = kept;
    argv[argc] = nullptr;
    if (last_dir.cwd_file.empty())
        return 0;
    // The program changes its directory as it goes; the name is meant from
    // where it was started.
    std::string cwd;
    if (last_dir.cwd_file[0] != '/' && plat_getcwd(cwd) == 0)
        last_dir.cwd_file = cwd + "/" + last_dir.cwd_file;
    int err = write_text(last_dir.cwd_file.c_str(), "");
    return err ? bad_file(last_dir.cwd_file.c_str(), err) : 0;
}

void write_last_dir(const char *dir)
{
    last_dir.handed = true;
    const char *file = std::getenv("ZEL_LASTDIR");
    if (file && *file)
        write_text(file, dir);
    if (!last_dir.cwd_file.empty())
        write_text(last_dir.cwd_file.c_str(), dir);
}

void hand_over_work_path(const char *work_path)
{
    if (last_dir.handed)
        return;
    std::string dir = work_path;
    if (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    write_last_dir(dir.c_str());
}
