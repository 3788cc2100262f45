// The archive listing of rx_auto and the archive work mode.
#include "zelarc.h"

#include "dkstring.h"
#include "platform.h"
#include "zellist.h"
#include "zelstate.h"

#include <cstdlib>
#include <cstring>

std::string archive_script = "rx_auto";
bool archive_unreadable = false;
bool archive_script_missing = false;

// ---------------------------------------------------------------- the script

int find_archive_script(const std::string &script, const std::string &program_dir,
                        std::string &out)
{
    if (script.find('/') != std::string::npos) {
        out = script;
        return plat_is_program(script.c_str()) ? 0 : ENOENT;
    }
    std::string beside = program_dir + "/" + script;
    if (!program_dir.empty() && plat_is_program(beside.c_str())) {
        out = beside;
        return 0;
    }
    return plat_find_program(script.c_str(), out);
}

int archive_script_path(std::string &out)
{
    std::string program;
    if (plat_program_path(program) != 0)
        program.clear();
    size_t slash = program.rfind('/');
    std::string dir = slash == std::string::npos ? "" : program.substr(0, slash);
    return find_archive_script(archive_script, dir, out);
}

// ---------------------------------------------------------------- the listing

namespace {

bool starts_with(const char *text, size_t length, const char *prefix)
{
    size_t n = std::strlen(prefix);
    return length >= n && std::memcmp(text, prefix, n) == 0;
}

// The size of a "SIZE:" line: decimal digits, anything else ends the number;
// no digits, a sign or an overflow give 0.
int64_t size_of(const char *text, size_t length)
{
    int64_t v = 0;
    for (size_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; i++) {
        if (v > (INT64_MAX - 9) / 10)
            return 0;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

} // namespace

bool archive_member_safe(const char *path)
{
    if (!*path || *path == '/')
        return false;
    for (const char *p = path; *p;) {
        const char *end = std::strchr(p, '/');
        size_t n = end ? size_t(end - p) : std::strlen(p);
        if (n == 2 && p[0] == '.' && p[1] == '.')
            return false;
        if (!end)
            break;
        p = end + 1;
    }
    return true;
}

MemberLink archive_member_link(const std::string &root, const std::string &member,
                               std::string &target)
{
    std::string path = root;
    FileStatus st;
    for (size_t at = 0; at <= member.size();) {
        size_t end = member.find('/', at);
        if (end == std::string::npos)
            end = member.size();
        path += "/" + member.substr(at, end - at);
        at = end + 1;
        if (plat_lstat(path.c_str(), st) != 0)
            return MemberLink::none;
        if (mode_is_link(st.mode)) {
            plat_readlink(path.c_str(), target);
            return MemberLink::symbolic;
        }
    }
    // A fresh directory holds the one member: another name of it is outside.
    return !mode_is_dir(st.mode) && st.nlink > 1 ? MemberLink::hard : MemberLink::none;
}

bool ArchiveListing::line(const char *text, size_t length)
{
    while (length && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        length--;
    // No name holds a NUL byte; such a line is no record line.
    if (std::memchr(text, 0, length))
        return false;
    if (length == 0) {
        bool stop = false;
        if (named_ && archive_member_safe(record_.name.c_str())) {
            members_++;
            stop = sink_(record_, context_);
        }
        record_ = ArchiveMember();
        named_ = false;
        return stop;
    }
    if (starts_with(text, length, "NAME:")) {
        record_.name.assign(text + 5, length - 5);
        record_.dir = !record_.name.empty() && record_.name.back() == '/';
        while (!record_.name.empty() && record_.name.back() == '/')
            record_.name.pop_back();
        named_ = true;
    } else if (starts_with(text, length, "SIZE:")) {
        record_.size = size_of(text + 5, length - 5);
    }
    return false;
}

int ArchiveListing::read(FILE *in)
{
    // Whole lines of any length: a long name cut into pieces could make a
    // piece look like a record line of its own.
    std::string text;
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) {
        const char *p = block, *end = block + n;
        while (const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))) {
            text.append(p, size_t(nl - p));
            p = nl + 1;
            if (line(text.data(), text.size()))
                return members_;
            text.clear();
        }
        text.append(p, size_t(end - p));
    }
    // A last line without its line feed is still a line; the record it
    // belongs to has no empty line after it and is not added.
    if (!text.empty())
        line(text.data(), text.size());
    return members_;
}

// ---------------------------------------------------------------- the list source

namespace {

std::string list_dir; // holds archive_list_file; ours alone

} // namespace

bool archive_list(int recursive, ArchiveListing::Sink add)
{
    if (recursive)
        archive_path.assign("");
    std::string script;
    archive_unreadable = true;
    archive_script_missing = archive_script_path(script) != 0;
    if (archive_script_missing)
        return false;
    const char *argv[] = {script.c_str(), recursive ? "V" : "v", archive_name.c_text(),
                          archive_path.length() ? archive_path.c_text() : nullptr, nullptr};
    FILE *out;
    if (plat_open_reader(argv, out) != 0)
        return false;
    ArchiveListing listing(add, nullptr);
    listing.read(out);
    archive_unreadable = plat_close_reader(out) != 0;
    return !archive_unreadable;
}

// ---------------------------------------------------------------- the work mode

int archive_begin(const char *name)
{
    // The list file sits in a directory of our own: a name merely derived
    // from a temporary name could be planted by someone else first.
    std::string dir;
    if (int err = plat_make_temp_dir(TEMP_PREFIX, dir))
        return err;
    list_dir = dir;
    archive_list_file.assign((dir + "/list.zel").c_str());
    plat_set_env("RX_TEMP_LIST", archive_list_file.c_text());
    work_mode = WM_ARCHIVE;
    archive_name.assign(name);
    archive_path.assign("");
    archive_unreadable = false;
    archive_script_missing = false;
    return 0;
}

void archive_leave()
{
    if (work_mode != WM_ARCHIVE && list_dir.empty())
        return;
    work_mode = WM_NORMAL;
    archive_name.assign("");
    archive_path.assign("");
    archive_unreadable = false;
    archive_script_missing = false;
    if (archive_list_file.length() && plat_exists(archive_list_file.c_text()))
        plat_unlink(archive_list_file.c_text());
    if (!list_dir.empty())
        plat_rmdir(list_dir.c_str());
    list_dir.clear();
    archive_list_file.assign("");
    plat_unset_env("RX_TEMP_LIST");
}
