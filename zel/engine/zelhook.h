// What a long operation tells the user and asks of them. The engines (copy,
// move, link, erase, directory sizes, reading the list) never draw: they
// call the hook they are given, and the user interface answers. The default
// hook of the program, with the texts, menus and colours the user sees,
// lives in zelreport; tests count the calls instead of reading a screen.
#pragma once

struct FileStatus;

// How the user answered a question.
enum class Answer { retry, skip, go_on, abort, no_check };

// The questions asked when a step fails; each has its own rows.
enum class Fault {
    copy_entry,   // an entry inside a copied tree: Try again, Skip, Abort
    erase_entry,  // an entry inside an erased tree: Try again, Skip, Abort
    create_dir,   // a target directory could not be made: Continue, Abort
};

// The answers of the overwrite question.
enum class Overwrite { yes, no, always, never, if_newer, always_if_newer, abort };

// What a running engine is doing, for the status lines.
enum class Step {
    copy_to,      // a file is copied to path
    moving,       // a move that no rename can do copies, then removes
    erase_entry,  // an entry inside a tree is erased
    erased_dir,   // a directory's contents are gone; path is the directory
    sized_dir,    // a directory's size is known
    reading,      // the list is read; bytes is the entry count so far, or
                  // negative at the start
    reading_panelizer, // the list is read from the panelizer command path
    read_done,    // the list is read
    automount,    // the mount command path runs for an automount point
    automount_failed, // it failed for the reason path; shown until a key
    comparing,    // a file of the list is compared with its namesake
    archive_unreadable, // the archive script could not list the archive path
    archive_script_missing, // no archive script was found to run
    tree_rebuilding,  // the directory tree is walked again from path
    tree_loaded,      // the tree was read from the file path
    tree_load_failed, // the file path could not be read
    tree_saved,       // the tree was written to the file path
    tree_save_failed, // the file path could not be written
    find_dir,     // file find enters the directory path
    find_hit,     // file find found a hit; path is its result line
};

class OpHook {
public:
    virtual ~OpHook() = default;
    // A new run starts (throttles and counters start again).
    virtual void start() {}
    // True when the user asked to stop the run.
    virtual bool cancel() { return false; }
    // The figure of the file being copied and of the whole run.
    virtual void progress(double file_done, double file_size, double done_bytes,
                          double total_bytes)
    {
        (void)file_done, (void)file_size, (void)done_bytes, (void)total_bytes;
    }
    // title names the run ("FILE OPERATION: COPY"); bytes is the running
    // count where the step has one (bytes freed), else negative.
    virtual void step(Step what, const char *path, const char *title, double bytes)
    {
        (void)what, (void)path, (void)title, (void)bytes;
    }
    // The content scan searched path (size bytes); done of total bytes of
    // the list are behind it.
    virtual void scanned(const char *path, double size, double done, double total)
    {
        (void)path, (void)size, (void)done, (void)total;
    }
    // A step on path failed with the system error err.
    virtual Answer error(Fault kind, const char *path, int err)
    {
        (void)kind, (void)path, (void)err;
        return Answer::abort;
    }
    // dst exists; src would replace it.
    virtual Overwrite overwrite(const char *src, const FileStatus &s, const char *dst,
                                const FileStatus &d)
    {
        (void)src, (void)s, (void)dst, (void)d;
        return Overwrite::no;
    }
    // The file system of dst has free_bytes, the file needs `need`:
    // go_on, skip, no_check (stop checking for this run) or abort.
    virtual Answer no_space(const char *dst, double free_bytes, double need)
    {
        (void)dst, (void)free_bytes, (void)need;
        return Answer::abort;
    }
};

// The hook of engine calls that are not given one. Silent until the user
// interface installs its own at start-up.
extern OpHook *op_hook;
