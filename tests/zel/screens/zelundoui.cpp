// Alt+U on the memory console: what each command leaves in the undo log,
// the texts of the status line, and the list after an undo.
#include "file_list.h"
#include "fixture.h"

#include "zelcopy.h"
#include "zelfiles.h"
#include "zelhelp.h"
#include "zellist.h"
#include "zelloop.h"
#include "zelmount.h"
#include "zelopt.h"
#include "zelrename.h"
#include "zelreport.h"
#include "zelstate.h"
#include "zelundo.h"
#include "zelundoui.h"
#include "zelview.h"

#include "console.h"
#include "dkstring.h"
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The target the copy and move prompts answer.
std::string move_target;

// Runs the undo key against real files in the base fixture's directory, while trash data,
// temporary files and the mount table sit in a second scratch directory, so that what a command
// stores there never turns up in the list under test.
class UndoKey : public FileListTest {
protected:
    // Declared before data and mounts because members are initialized in declaration order and
    // both build their paths from it.
    ScratchDir elsewhere{"zelundoui-"};
    std::string data = elsewhere.path() + "/data";
    std::string mounts = elsewhere.path() + "/mounts";
    EnvGuard xdg_guard{"XDG_DATA_HOME"};
    EnvGuard tmpdir{"TMPDIR"};

    void SetUp() override
    {
        ui_attach();
        FileListTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked for here before the rest relies on its result.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(elsewhere.made());
        // By the XDG convention the home trash lies under this directory, so the trash case stays
        // out of the user's own.
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        plat_set_env("TMPDIR", elsewhere.path().c_str());
        write_file(mounts, "");
        system_mounts_file = mounts.c_str();
        opt.internal_editor = 1;
        move_target = dir + "/to";
        // The lambda captures nothing, so the answer travels through move_target, read at each
        // call. Returning true accepts the prompt, which is why the copy and move cases queue no
        // keys.
        copy_target_prompt = [](const char *, String &text) {
            text.assign(move_target.c_str());
            return true;
        };
    }

    void cursor_to(const char *name) { ASSERT_TRUE(go_to_entry(name)) << name; }
    const char *current() const { return files_list[file_list_index.pos]->name(); }
    // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is an
    // empty string.
    std::string line(int y) const
    {
        std::string r = screen_row(y);
        return r.substr(0, r.find_last_not_of(' ') + 1);
    }
    // symlink_status does not follow links, so a dangling link still counts as there.
    bool there(const std::string &name) const { return fs::exists(fs::symlink_status(dir + "/" + name)); }
};

TEST_F(UndoKey, EachCommandIsUndoneOrSaysWhyNot)
{
    const struct {
        const char *what;
        std::function<void()> run;
        const char *text;
        std::vector<const char *> present, absent;
        const char *cursor; // after the undo, or null
    } cases[] = {
        {"Right",
         [] {
             // Input is queued before the command starts, because the command reads it while
             // handle_key is still running.
             push_text("new");
             push_keys({KC_ENTER});
             handle_key(KC_RIGHT);
         },
         "Undone: rename a -> new", {"a"}, {"new"}, "a"},
        {"rename tools",
         [] {
             toggle_select();
             push_keys({'4'});
             rename_tools();
         },
         "Undone: rename a -> A", {"a"}, {"A"}, "a"},
        {"bulk rename",
         [] {
             // End moves behind the old name, so the 2 is appended and a becomes a2.
             push_keys({KC_END, '2', KC_CTRL_X});
             handle_key('w');
         },
         "Undone: rename a -> a2", {"a"}, {"a2"}, "a"},
        {"move", [] { copy_move_files(true, CM_MOVE); }, "Undone: move a -> to/a", {"a"}, {"to/a"}, "a"},
        {"trash", [] { handle_key(KC_DEL); }, "Undone: move a to the trash", {"a"}, {}, "a"},
        {"make directories",
         [] {
             // The blank separates two paths: x, y and y/z are made, hence the 3 in the status
             // text. Undo has to take back the parent y as well.
             push_keys({'t'});
             push_text("x y/z");
             push_keys({KC_ENTER});
             handle_key('t');
         },
         "Undone: make 3 directories", {"to"}, {"x", "y"}, nullptr},
        {"copy", [] { copy_move_files(true, CM_COPY); }, "Cannot undo: a copy is not undone",
         {"a", "to/a"}, {}, nullptr},
        {"erase",
         [] {
             push_keys({KC_ENTER});
             handle_key('e');
         },
         "Cannot undo: an erase is not undone", {}, {"a"}, nullptr},
        {"nothing", [] {}, "Nothing to undo", {"a"}, {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh log per case keeps an entry left by an earlier command from answering this one's
        // Alt+U.
        undo_log = UndoLog{};
        // The copy case leaves to/a behind, so the whole target goes before it is made again
        // empty.
        remove_tree(dir + "/to");
        for (const char *n : {"a", "A", "a2", "new", "x", "y"})
            remove_tree(dir + "/" + n);
        file("a", 5);
        subdir("to");
        // The list must be read again after the files are recreated, or the cursor could not be
        // placed on a.
        rescan_files(0);
        cursor_to("a");
        c.run();
        handle_key(KC_ALT_U);
        EXPECT_EQ(line(24), c.text);
        for (const char *n : c.present)
            EXPECT_TRUE(there(n)) << n;
        for (const char *n : c.absent)
            EXPECT_FALSE(there(n)) << n;
        // EXPECT_STREQ counts null as different from every string, so cases without an expected
        // entry must skip it.
        if (c.cursor) {
            EXPECT_STREQ(current(), c.cursor);
        }
    }
}

TEST_F(UndoKey, ARenameRefusedAfterTheFileChanged)
{
    file("a", 5);
    rescan_files(0);
    cursor_to("a");
    push_text("b");
    push_keys({KC_ENTER});
    handle_key(KC_RIGHT);
    ASSERT_TRUE(there("b"));
    // The replacement is written beside b and renamed over it. Both files exist at once, so b ends
    // up as a different file, not the renamed one with new contents.
    write_file(dir + "/b.new", "other");
    fs::rename(dir + "/b.new", dir + "/b");
    handle_key(KC_ALT_U);
    EXPECT_EQ(line(24), "Cannot undo: b changed since");
    // A refusal must touch nothing: the replacement keeps its text and the old name does not come
    // back.
    EXPECT_EQ(read_file(dir + "/b"), "other");
    EXPECT_FALSE(there("a"));
    // Said once: the log is empty after it.
    handle_key(KC_ALT_U);
    EXPECT_EQ(line(24), "Nothing to undo");
}

TEST_F(UndoKey, TheTextsOfTheOutcomes)
{
    // Paths below this prefix are shown without it: /w/b.txt becomes b.txt, while /elsewhere/a
    // stays whole.
    std::string w = "/w/";
    auto op = [](UndoKind kind, std::vector<std::pair<std::string, std::string>> moves) {
        UndoOp o{kind, {}};
        // The 1 and 2 are fixed fillers that no expected text contains. A made directory has an
        // empty first path and its own path second.
        for (auto &m : moves)
            o.steps.push_back(UndoStep{m.first, m.second, 1, 2, {}});
        return o;
    };
    auto result = [](UndoOutcome outcome, UndoOp o, std::string name = "", int err = 0) {
        return UndoResult{outcome, std::move(o), std::move(name), err};
    };
    const UndoOp one_rename = op(UndoKind::rename, {{"/w/b.txt", "/w/a.txt"}});
    const struct {
        // One step is shown by name, two are only counted: a single rename gives "b.txt -> a.txt",
        // a pair gives "2 entries".
        UndoResult r;
        const char *text;
    } cases[] = {
        {result(UndoOutcome::undone, one_rename), "Undone: rename b.txt -> a.txt"},
        {result(UndoOutcome::undone, op(UndoKind::rename, {{"/w/a", "/w/b"}, {"/w/c", "/w/d"}})),
         "Undone: rename 2 entries"},
        {result(UndoOutcome::undone, op(UndoKind::move, {{"/w/a", "/elsewhere/a"}})),
         "Undone: move a -> /elsewhere/a"},
        {result(UndoOutcome::undone, op(UndoKind::move, {{"/w/a", "/w/t/a"}, {"/w/b", "/w/t/b"}})),
         "Undone: move 2 entries"},
        {result(UndoOutcome::undone, op(UndoKind::trash, {{"/w/a", "/h/Trash/files/a"}})),
         "Undone: move a to the trash"},
        {result(UndoOutcome::undone, op(UndoKind::trash, {{"/w/a", "/t/a"}, {"/w/b", "/t/b"}})),
         "Undone: move 2 entries to the trash"},
        {result(UndoOutcome::undone, op(UndoKind::make_dir, {{"", "/w/new"}})),
         "Undone: make directory new"},
        {result(UndoOutcome::empty, {}), "Nothing to undo"},
        {result(UndoOutcome::not_undone, op(UndoKind::copy, {})), "Cannot undo: a copy is not undone"},
        {result(UndoOutcome::not_undone, op(UndoKind::erase, {})), "Cannot undo: an erase is not undone"},
        {result(UndoOutcome::not_undone, op(UndoKind::move_across, {})),
         "Cannot undo: a move across file systems is not undone"},
        {result(UndoOutcome::changed, one_rename, "/w/a.txt"), "Cannot undo: a.txt changed since"},
        {result(UndoOutcome::changed, one_rename, "/other/b.txt"), "Cannot undo: /other/b.txt changed since"},
        {result(UndoOutcome::failed, one_rename, "/w/a.txt", EACCES),
         "Cannot undo: a.txt: Permission denied"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(undo_text(c.r, w), c.text);
}

TEST_F(UndoKey, TheHelpListNamesAltU)
{
    std::string shown;
    for (int pages = 0; pages < 5; pages++) {
        // Each round opens the help anew and pages further, from 0 to 4 times. Running out of keys
        // throws out of help_screen and leaves the page reached on the screen to be read; a page
        // collected twice does not disturb the search.
        for (int i = 0; i < pages; i++)
            push_keys({KC_PGDN});
        EXPECT_THROW(help_screen(), MemoryKeysEmpty);
        for (int y = 5; y <= 23; y++)
            shown += screen_row(y) + "\n";
    }
    EXPECT_NE(shown.find("Alt+U   -- Undo the newest rename, move, trash or make directory"),
              std::string::npos)
        << shown;
}

} // namespace
