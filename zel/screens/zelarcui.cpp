// The archive commands on top of the archive script: they hand the console
// to the script while it extracts, and tell the user how it went.
#include "zelarcui.h"

#include "dkstring.h"
#include "platform.h"
#include "zelarc.h"
#include "zelcolors.h"
#include "zelcopy.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zellist.h"
#include "pekview.h"
#include "zelopt.h"
#include "zelstate.h"
#include "zeluti.h"
#include "zelview.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void view_with_browser(const char *path)
{
    browse_file(path, 0);
}

std::string archive_full_path()
{
    return std::string(work_path.c_text()) + archive_name.c_text();
}

std::string member_path(const FileEntry *fi)
{
    return std::string(archive_path.c_text()) + fi->name();
}

// The script with its arguments as they are, with the console handed over
// while it runs; the process directory is the work path afterwards.
void run_script(const char *op, const std::string &member)
{
    std::string archive = archive_full_path();
    // Without a script to be found the run fails and says so like any other.
    std::string script = archive_script;
    archive_script_path(script);
    const char *const argv[] = {script.c_str(), op, archive.c_str(), member.c_str(), nullptr};
    run_program(argv, "");
}

// A private temporary directory with the current member extracted into
// it; empty when none could be made (the user has been told). The process
// directory is the temporary directory on return.
std::string extract_to_temp(const std::string &member)
{
    std::string dir;
    if (plat_make_temp_dir(TEMP_PREFIX, dir) != 0) {
        status_line1("error: cannot create temp directory", STATUS_ATTR);
        status_line2((plat_temp_dir() + TEMP_PREFIX).c_str(), STATUS_ATTR);
        return "";
    }
    plat_chdir(dir.c_str());
    run_script("x", member);
    plat_chdir(dir.c_str());
    return dir;
}

void drop_temp(const std::string &dir)
{
    plat_chdir(work_path.c_text());
    erase_tree(dir.c_str(), nullptr);
}

} // namespace

void (*archive_viewer)(const char *path) = view_with_browser;

void archive_open(const char *name)
{
    std::string archive = name;
    if (int err = archive_begin(archive.c_str())) {
        status_error(err);
        return;
    }
    // An archive the script cannot read is entered all the same, empty:
    // the rescan has said so on status line 2, and going up leaves it.
    rescan_files(0);
    status_line1("ARCHIVE mode activated. ( some keys/commands are disabled! )", STATUS_ATTR);
}

namespace {

// "Link member: TARGET" for a member that is a link, or "" for one that is
// none. Opening a link, or running a command on it, would reach whatever
// it points at, however far outside the archive that is.
std::string link_member_text(const std::string &dir, const std::string &member)
{
    std::string target;
    MemberLink link = archive_member_link(dir, member, target);
    if (link == MemberLink::none)
        return "";
    return "Link member: " + (link == MemberLink::hard ? std::string("(hard link)") : target);
}

// The current member extracted into a temporary directory for use(member)
// or, when it is a link, refuse(text); the directory erased afterwards.
template <class Use, class Refuse> void with_current_member(Use use, Refuse refuse)
{
    FileEntry *fi = current_entry();
    if (!fi)
        return;
    std::string member = member_path(fi);
    std::string dir = extract_to_temp(member);
    if (dir.empty())
        return;
    std::string link = link_member_text(dir, member);
    if (link.empty())
        use(member);
    drop_temp(dir);
    // After the erase, which reports on the status lines as it goes.
    if (!link.empty())
        refuse(link);
}

} // namespace

void archive_view_file()
{
    with_current_member([](const std::string &member) { archive_viewer(member.c_str()); },
                        [](const std::string &link) { status_line1(link.c_str(), STATUS_ATTR); });
}

void archive_run_external(const char *command)
{
    with_current_member(
        [command](const std::string &member) {
            run_command(command_with_path(command, member.c_str()).c_text(), "");
        },
        [](const std::string &link) {
            status_line1("Cannot run on a link member", STATUS_ATTR);
            status_line2(link.c_str(), STATUS_ATTR);
        });
}

namespace {

bool ask_target(bool one, String &target)
{
    String question;
    if (one)
        question.format("EXTRACT `%s' to:", member_path(current_entry()).c_str());
    else
        question.assign("EXTRACT SELECTION to: ");
    target.assign(opt.last_target[0]);
    if (!path_prompt(question.c_text(), target, true) || target.length() == 0)
        return false;
    if (size_t(target.length()) < LAST_TARGET_SIZE)
        std::snprintf(opt.last_target[0], LAST_TARGET_SIZE, "%s", target.c_text());
    return true;
}

std::string member_list(bool one)
{
    std::string list;
    for (int i = 0; i < files_count; i++) {
        if (entry_taken(i, one)) {
            list += member_path(files_list[i]);
            list += '\n';
        }
    }
    return list;
}

} // namespace

void archive_extract(bool one)
{
    if (!current_entry())
        return;
    if (!any_selected())
        one = true;
    String target;
    if (!ask_target(one, target))
        return;
    std::string list = member_list(one);
    std::string dir = canonical_dir(target.c_text());
    if (int err = plat_chdir(dir.c_str())) {
        String msg;
        msg.format("Cannot chdir to: %s", dir.c_str());
        status_line1(msg.c_text(), STATUS_ATTR);
        status_error(err);
        return;
    }
    std::string list_file;
    if (plat_make_temp_file(TEMP_PREFIX, list_file) != 0 ||
        plat_replace_file(list_file.c_str(), list.data(), list.size()) != 0) {
        String msg;
        msg.format("Error writing list file: %s", list_file.c_str());
        status_line1(msg.c_text(), STATUS_ATTR);
        if (!list_file.empty())
            plat_unlink(list_file.c_str());
        plat_chdir(work_path.c_text());
        return;
    }
    plat_chdir(dir.c_str());
    run_script("x", "@" + list_file);
    plat_unlink(list_file.c_str());
    if (int err = plat_chdir(work_path.c_text())) {
        String msg;
        msg.format("Cannot chdir back to to: %s", work_path.c_text());
        status_line1(msg.c_text(), STATUS_ATTR);
        status_error(err);
        return;
    }
    status_line1("EXTRACT ok.", STATUS_ATTR);
}
