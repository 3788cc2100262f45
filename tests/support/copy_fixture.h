// Shared fixture of the copy and erase tests: a fresh directory tree, the
// memory console with scripted answers, and a file list built by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console.h"
#include "console_memory.h"
#include "dkstring.h"
#include "fixture.h"
#include "platform.h"
#include "program_state.h"
#include "scroll.h"
#include "zel.h"
#include "zelcopy.h"
#include "zelopt.h"
#include "zelreport.h"

// Answers questions from a script, like a user who reads each question
// before answering: nothing is "typed ahead" unless the trigger says so.
// When the trigger fires, Escape and Enter arrive (a confirmed break).
class ScriptConsole : public MemoryConsole {
public:
    ScriptConsole() : MemoryConsole(80, 25) {}
    std::function<bool()> break_when;
    int breaks = 0;

    int polls = 0;

    int key_waiting() override
    {
        polls++;
        if (pending_ > 0)
            return 1;
        if (break_when && break_when()) {
            break_when = nullptr;
            pending_ = 2;
            breaks++;
            return 1;
        }
        return 0;
    }
    int read_key() override
    {
        if (pending_ == 2) {
            pending_ = 1;
            return KC_ESC;
        }
        if (pending_ == 1) {
            pending_ = 0;
            return KC_ENTER;
        }
        return MemoryConsole::read_key();
    }

private:
    int pending_ = 0;
};

// Records both status lines each time a key is read, so that a test can see
// a question after it has been answered and its lines cleared again.
struct PeekConsole : ScriptConsole {
    std::string l1, l2;
    bool first_only = false; // keep the lines of the first question only
    int read_key() override
    {
        if (!first_only || l1.empty()) {
            l1 = row(24);
            l2 = row(25);
        }
        return ScriptConsole::read_key();
    }
};

inline bool exists(const std::string &path) { return plat_exists(path.c_str()) != 0; }

inline std::string g_target;
inline bool g_prompted = false;
inline bool test_prompt(const char *, String &text)
{
    g_prompted = true;
    text.assign(g_target.c_str());
    return !g_target.empty();
}

class CopyFixture : public testing::Test {
protected:
    void SetUp() override
    {
        reset_program_state();
        ASSERT_TRUE(scratch.made());
        root = scratch.path() + "/";
        src = root + "src/";
        dst = root + "dst/";
        plat_mkdir(src.c_str(), 0755);
        plat_mkdir(dst.c_str(), 0755);
        plat_getcwd(old_cwd);
        plat_chdir(src.c_str());
        work_path = src.c_str();

        console = new ScriptConsole;
        con_set_backend(console);
        memory_console_set_empty_hook([] { throw std::runtime_error("no scripted key left"); });
        con_open();
        opt.allow_beep = 0;
        copy_poll_interval = 0;
        ui_attach();
        copy_target_prompt = test_prompt;
        g_target = dst;
    }

    void TearDown() override
    {
        reset_program_state();
        con_close();
        con_set_backend(nullptr);
        delete console;
        plat_chdir(old_cwd.c_str());
        for (const std::string &m : mounts)
            std::system(("umount '" + m + "'").c_str());
    }

    // Lists names of the work path as entries; selected ones get _sel.
    void list(std::initializer_list<const char *> names, std::initializer_list<const char *> selected = {})
    {
        clear_files_list();
        for (const char *n : names) {
            FileEntry *e = FileEntry::make(n, nullptr, -1);
            for (const char *s : selected)
                if (std::string(s) == n)
                    e->_sel = 1;
            files_list[files_count++] = e;
        }
        file_list_index.min = 0;
        file_list_index.max = files_count - 1;
        file_list_index.pos = 0;
        file_list_index.page = 0;
        file_list_index.page_size = 18;
    }
    void cursor_on(const char *name)
    {
        for (int i = 0; i < files_count; i++)
            if (std::string(files_list[i]->name()) == name)
                file_list_index.pos = i;
    }
    bool listed(const char *name)
    {
        for (int i = 0; i < files_count; i++)
            if (std::string(files_list[i]->name()) == name)
                return true;
        return false;
    }

    // Puts a PeekConsole in place of the scripted one for the rest of the
    // test; the fixture's own console and its rows stay as they were.
    PeekConsole *peek_console()
    {
        peek_ = std::make_unique<PeekConsole>();
        con_close();
        con_set_backend(peek_.get());
        con_open();
        return peek_.get();
    }

    void keys(std::initializer_list<int> k) { console->push_keys(k); }
    std::string row(int y) { return console->row(y); }
    std::string trimmed_row(int y)
    {
        std::string r = row(y);
        while (!r.empty() && r.back() == ' ')
            r.pop_back();
        return r;
    }

    // A small tmpfs at path (made by the test); false when not possible.
    bool mount_small(const std::string &path, const char *size)
    {
        if (plat_uid() != 0)
            return false;
        plat_mkdir(path.c_str(), 0755);
        std::string cmd = "mount -t tmpfs -o size=" + std::string(size) + " tmpfs '" + path + "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0)
            return false;
        mounts.push_back(path);
        return true;
    }

    ScratchDir scratch{"zel_copy_"};
    std::string root, src, dst, old_cwd;
    ScriptConsole *console = nullptr;
    std::vector<std::string> mounts;

private:
    std::unique_ptr<PeekConsole> peek_;
};

#define NEED_SMALL_FS(path, size)                                                              \
    if (!mount_small(path, size))                                                              \
        GTEST_SKIP() << "needs root to mount a small tmpfs (as CI runs); skipped here"
