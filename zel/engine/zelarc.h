// Archives through the archive script rx_auto: the listing it prints, the
// archive as a source of the file list, and the temporary list file of the
// archive work mode. This unit never draws; the commands that extract and
// view members are in zelarcui.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The program that lists and extracts archives. Tests point it at a script
// of their own.
extern std::string archive_script;

// The file to run for script: a name holding a "/" as it is, when it can be
// run; a bare name from program_dir first, then from the command search
// path. ENOENT when there is none.
int find_archive_script(const std::string &script, const std::string &program_dir,
                        std::string &out);
// find_archive_script for archive_script beside the running program: a
// build or install directory works without being on PATH.
int archive_script_path(std::string &out);

// One record of the listing. The parser hands over every complete record
// that has a name; a name ending in "/" is a directory (the "/" removed).
struct ArchiveMember {
    std::string name;
    int64_t size = 0;
    bool dir = false;
};

// Reads the listing format line by line: "NAME:" and "SIZE:" lines fill a
// record, an empty line ends it. A record without a name, one without its
// empty line at the end, and a name that could point outside the archive
// ("/x", a ".." component) give nothing.
class ArchiveListing {
public:
    // Called for each record; true stops the reading.
    using Sink = bool (*)(const ArchiveMember &member, void *context);
    ArchiveListing(Sink sink, void *context) : sink_(sink), context_(context) {}

    // One line without its line end (a trailing "\r" or "\n" is dropped
    // here); true when the sink asked to stop.
    bool line(const char *text, size_t length);
    // The whole stream; the number of members handed over.
    int read(FILE *in);
    int members() const { return members_; }

private:
    Sink sink_;
    void *context_;
    ArchiveMember record_;
    bool named_ = false;
    int members_ = 0;
};

// True when the member path names a place inside the archive.
bool archive_member_safe(const char *path);

// How an extracted member could lead out of the directory it was extracted
// into: through a symbolic link on its way (the member itself or one of its
// directories), or as a second name of a file elsewhere (a hard link).
enum class MemberLink { none, symbolic, hard };
// The member path below root, looked at without following links. A
// symbolic link gives its target. A member that is not there is none: it
// fails where it is opened.
MemberLink archive_member_link(const std::string &root, const std::string &member,
                               std::string &target);

// Hands each member of the script's listing of the archive path (all levels
// with recursive, after emptying the archive path) to add; the rescan calls
// it with the list's own adder whenever an archive is being browsed. False
// when the script could not be started or ended with a non-zero status (what
// it listed is kept): then archive_unreadable is true until the next listing.
bool archive_list(int recursive, ArchiveListing::Sink add);
extern bool archive_unreadable;
// Set with archive_unreadable when the script was not found at all.
extern bool archive_script_missing;

// Enters the archive work mode on the archive file name of the work path:
// the mode, the names, a fresh list file published in RX_TEMP_LIST. The
// caller reads the list. 0, or the system's error when no list file could
// be made.
int archive_begin(const char *name);
// Leaves the archive work mode: mode and names reset, the list file and
// its directory removed. Nothing outside the archive work mode.
void archive_leave();
