// Picker mode: the options, Enter's taking of entries, and the paths handed
// over at the end.
#include "zelpick.h"

#include "console.h"
#include "platform.h"
#include "textcells.h"
#include "zelcolors.h"
#include "zellist.h"
#include "zelview.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char STDOUT_NAME[] = "-";

struct Picker {
    bool on = false;
    bool nul = false;            // NUL after each path, else a line feed
    std::string file;            // absolute, or "-" for standard output
    FILE *kept_stdout = nullptr; // the standard output the paths go to
    bool taken = false;
    std::vector<std::string> paths;
};

Picker picker;

struct PickerOption {
    const char *name;
    bool nul;
};

const PickerOption picker_option_table[] = {{"--choose", false}, {"--choose0", true}};

// The option a word names: "--choose FILE" leaves value null (the file is
// the next word), "--choose=FILE" points value at it.
const PickerOption *option_of(const char *word, const char *&value)
{
    for (const PickerOption &o : picker_option_table) {
        size_t n = std::strlen(o.name);
        if (std::strncmp(word, o.name, n) != 0 || (word[n] != '\0' && word[n] != '='))
            continue;
        value = word[n] == '=' ? word + n + 1 : nullptr;
        return &o;
    }
    return nullptr;
}

// A word of switches whose "d" is its last letter takes the next word as
// its path, which is then no option of ours, whatever it reads.
bool takes_next_word(const char *word)
{
    if (word[0] != '-' || word[1] == '-')
        return false;
    const char *d = std::strchr(word + 1, 'd');
    return d && d[1] == '\0';
}

// The directory changes while ZEL runs: a relative name is made absolute
// against the one it started in.
std::string absolute(const char *file)
{
    std::string cwd;
    if (file[0] == '/' || std::strcmp(file, STDOUT_NAME) == 0 || plat_getcwd(cwd) != 0)
        return file;
    if (cwd.empty() || cwd.back() != '/')
        cwd += '/';
    return cwd + file;
}

// A file that cannot be written is said before the screen opens: a pick
// made on the screen must not be lost at the end.
int take_option(const PickerOption &o, const char *value)
{
    if (!value || !*value) {
        std::fprintf(stderr, "zel: %s needs a file name (- for standard output)\ntry zel --help\n", o.name);
        return 2;
    }
    std::string file = absolute(value);
    int err = file == STDOUT_NAME ? 0 : plat_can_write(file.c_str());
    if (err != 0) {
        std::fprintf(stderr, "zel: %s: %s\n", text_quoted_for_terminal(value).c_str(), plat_error_text(err));
        return 2;
    }
    picker.on = true;
    picker.nul = o.nul;
    picker.file = file;
    return -1;
}

bool holds_line_feed(const std::vector<std::string> &paths)
{
    for (const std::string &p : paths)
        if (p.find('\n') != std::string::npos)
            return true;
    return false;
}

// 0 when every path reached the file, else the error.
int write_paths(FILE *f)
{
    const char end = picker.nul ? '\0' : '\n';
    for (const std::string &p : picker.paths) {
        std::fwrite(p.data(), 1, p.size(), f);
        std::fputc(end, f);
    }
    return plat_flush(f);
}

} // namespace

int picker_options(int &argc, char **argv)
{
    int kept = 1;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i++) {
        const char *value = nullptr;
        const PickerOption *o = option_of(argv[i], value);
        if (!o) {
            if (takes_next_word(argv[i]) && i + 1 < argc)
                argv[kept++] = argv[i++];
            argv[kept++] = argv[i];
            continue;
        }
        if (!value && i + 1 < argc)
            value = argv[++i];
        int status = take_option(*o, value);
        if (status >= 0)
            return status;
    }
    while (i < argc)
        argv[kept++] = argv[i++];
    argv[kept] = nullptr;
    argc = kept;
    return -1;
}

int picker_open()
{
    if (!picker.on || picker.file != STDOUT_NAME)
        return -1;
    int err = plat_divert_stdout(picker.kept_stdout);
    if (err == 0)
        return -1;
    std::fprintf(stderr, "zel: --choose -: %s\n", plat_error_text(err));
    return 1;
}

bool picker_on()
{
    return picker.on;
}

bool picker_take(int key)
{
    if (!picker.on || key != KC_ENTER || files_count < 1)
        return false;
    bool one = !any_selected();
    if (one && current_entry()->_is_dir)
        return false;
    if (work_mode == WM_ARCHIVE) {
        status_line1("Picker: a member of an archive has no path to hand over", STATUS_ATTR);
        return true;
    }
    std::vector<std::string> paths;
    for (int i = 0; i < files_count; i++)
        if (entry_taken(i, one))
            paths.emplace_back(entry_full_name(files_list[i], 0));
    if (!picker.nul && holds_line_feed(paths)) {
        status_line1("Picker: a name holds a line feed, which only --choose0 can hand over", STATUS_ATTR);
        return true;
    }
    picker.paths = std::move(paths);
    picker.taken = true;
    return true;
}

bool picker_taken()
{
    return picker.taken;
}

int picker_finish()
{
    if (!picker.on || !picker.taken)
        return 1;
    bool to_stdout = picker.file == STDOUT_NAME;
    FILE *f = to_stdout ? picker.kept_stdout : nullptr;
    picker.kept_stdout = nullptr;
    int err = to_stdout ? (f ? 0 : EBADF) : plat_open_stream(picker.file.c_str(), "w", f);
    if (err == 0)
        err = write_paths(f);
    // Everything was flushed already: a failing close loses nothing more.
    if (f)
        std::fclose(f);
    if (err == 0)
        return 0;
    const char *name = to_stdout ? "standard output" : picker.file.c_str();
    std::fprintf(stderr, "zel: %s: %s\n", text_quoted_for_terminal(name).c_str(), plat_error_text(err));
    return 1;
}

void picker_reset()
{
    if (picker.kept_stdout)
        std::fclose(picker.kept_stdout);
    picker = Picker();
}
