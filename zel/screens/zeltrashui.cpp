// The trash keys and the trash view: the questions and the screen; what the
// trashes hold and every move in and out are the engine's (zeltrash).
#include "zeltrashui.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "keytable.h"
#include "modal.h"
#include "platform.h"
#include "scroll.h"
#include "textcells.h"
#include "zelcolors.h"
#include "zelcopy.h"
#include "zelfiles.h"
#include "zelhist.h"
#include "zelhook.h"
#include "zellist.h"
#include "zelmount.h"
#include "zelopt.h"
#include "zelprompt.h"
#include "zelreport.h"
#include "zeltrash.h"
#include "zelundo.h"
#include "zelview.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- Delete

namespace {

// What the run does with the list after one entry.
enum class AfterEntry { keep, drop, stop };

// The answer to the no-trash question for each file system met in a run.
using EraseAnswers = std::map<uint64_t, bool>;

// Enter on the no-trash question, asked once for the file system of path.
bool erase_wanted(const std::string &path, EraseAnswers &answers)
{
    FileStatus st;
    // A path whose status cannot be read counts as device 0, so such paths share one answer.
    uint64_t dev = plat_lstat(path.c_str(), st) == 0 ? st.dev : 0;
    auto known = answers.find(dev);
    if (known != answers.end())
        return known->second;
    alert_beep();
    status_line1("No trash on this file system. Erase instead? ( ENTER=Yes, ESC=No )", STATUS_ATTR);
    status_line2(path.c_str(), STATUS_ATTR);
    int key = modal_read_key();
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    // A key other than Enter counts as No, and the answer is stored either way: of 50 entries on
    // one file system the first asks and the other 49 take its answer.
    return answers[dev] = key == KC_ENTER;
}

AfterEntry erase_instead(const FileEntry *e, const std::string &path, EraseAnswers &answers)
{
    if (!erase_wanted(path, answers))
        return AfterEntry::keep;
    // A link to a directory is erased as a single file; the tree walk is for real directories.
    bool dir = e->_is_dir && !e->_is_link;
    int err = 0;
    CopyResult r = dir ? erase_tree(path.c_str(), nullptr, *op_hook, &err) : erase_file(path.c_str(), nullptr, &err);
    if (r == CR_OK || r == CR_SKIPPED)
        return AfterEntry::drop;
    if (r == CR_ABORTED)
        return AfterEntry::stop;
    return ask_continue_run(path.c_str(), true, err) ? AfterEntry::keep : AfterEntry::stop;
}

// TRASH_NONE is told apart from the other errors: it leads to the offer to erase, while a real
// failure leads to the question whether to continue.
AfterEntry trash_one(const FileEntry *e, UndoOp &undo, EraseAnswers &answers)
{
    std::string path = entry_full_name(e, 0);
    TrashItem left;
    int err = trash_entry(path.c_str(), left);
    if (err == 0) {
        // A step is added after a successful move and nowhere else in the run, so the number of
        // steps is also the count that trash_files reports.
        undo.steps.push_back(undo_trash_step(left));
        return AfterEntry::drop;
    }
    if (err == TRASH_NONE)
        return erase_instead(e, path, answers);
    return ask_continue_run(path.c_str(), false, err) ? AfterEntry::keep : AfterEntry::stop;
}

} // namespace

void trash_files()
{
    if (files_count <= 0)
        return;
    bool one = !any_selected();
    op_hook->start();
    UndoOp undo{UndoKind::trash, {}};
    EraseAnswers answers;
    for (int i = 0; i < files_count; i++) {
        if (op_hook->cancel())
            break;
        if (!entry_taken(i, one))
            continue;
        AfterEntry next = trash_one(files_list[i], undo, answers);
        if (next == AfterEntry::stop)
            break;
        if (next == AfterEntry::drop) {
            // The list owns its entries. The slot is set to null instead of closed up, so the
            // indexes of the later entries hold during the loop; pack_files_list follows it, also
            // when the run was stopped.
            delete files_list[i];
            files_list[i] = nullptr;
        }
    }
    pack_files_list();
    redraw_request = 2;
    String done;
    // Erased entries are not in this count, since they leave no undo step. It must be read before
    // undo is moved into the log.
    done.format("Moved %d entries to the trash", int(undo.steps.size()));
    status_line1(done.c_text(), STATUS_ATTR);
    // A true answer means the user agreed to erase on some file system. If nothing went to the
    // trash, the operation is logged as an erase. With 3 entries trashed and 2 erased it stays a
    // trash operation with 3 steps.
    bool erased = std::any_of(answers.begin(), answers.end(), [](const auto &a) { return a.second; });
    if (undo.steps.empty() && erased)
        undo.kind = UndoKind::erase;
    undo_record(undo_log, std::move(undo));
}

// ---------------------------------------------------------------- the view

namespace {

// Shared by the heading and the rows, which keeps the columns in line.
constexpr char ROW_FORMAT[] = "%-19s %15s  %s";
constexpr char EMPTY_TEXT[] = " *** The trash is empty *** ";

std::vector<std::string> mounted_points()
{
    StringArray found(16, 16);
    system_mount_points(found);
    std::vector<std::string> points;
    points.reserve(size_t(found.count()));
    for (int i = 0; i < found.count(); i++)
        points.emplace_back(found.get(i));
    // The names were copied into points above, so the array's own strings can be freed here.
    found.destroy_all();
    return points;
}

// The directory sizes walked for the last listing, kept for the entries
// that are still there: a reload after each key walks only what is new.
void carry_sizes(const std::vector<TrashItem> &old, std::vector<TrashItem> &fresh)
{
    // Device and inode together name an entry, so a size is found again even when its place in the
    // list changed. A negative size means not known and is not carried.
    std::map<std::pair<uint64_t, uint64_t>, double> known;
    for (const TrashItem &item : old)
        if (item.size >= 0)
            known[{item.dev, item.ino}] = item.size;
    for (TrashItem &item : fresh) {
        auto it = known.find({item.dev, item.ino});
        if (it != known.end() && item.size < 0)
            item.size = it->second;
    }
}

// The row of one entry: when, how big, where from.
String item_row(const TrashItem &item)
{
    std::string when = item.deleted;
    if (when.size() > 10 && when[10] == 'T')
        when[10] = ' ';
    std::string size = item.size < 0 ? "?" : grouped_number(item.size);
    String row;
    std::string from = item.original + (item.is_dir ? "/" : "");
    row.format(ROW_FORMAT, when.c_str(), size.c_str(), from.c_str());
    return text_one_row(row.c_text());
}

// Clears the rest of the row, so nothing of a longer text drawn there before remains. The copy is
// needed because text_ellipsize changes its argument.
void put_row(int row, const String &text, int attr)
{
    String shown = text;
    text_ellipsize(shown, con_max_x() - 1);
    con_put_at(1, row, shown.c_text(), attr);
    con_clear_eol(attr);
}

// The items and the range belong together: load sets both. The key commands call load after they
// change a trash, instead of editing items themselves.
class TrashView : public ModalScreen {
public:
    std::vector<TrashItem> items;
    ScrollRange range{};
    bool restored = false; // something came back: the file list is read again

    // The trashes read again; the cursor stays at pos where it can.
    void load(int pos)
    {
        op_hook->start();
        std::vector<TrashItem> fresh = trash_list(trash_dirs(mounted_points()));
        // The old sizes go in before trash_fill_sizes looks for missing ones, and items is
        // replaced last because it is their source.
        carry_sizes(items, fresh);
        trash_fill_sizes(fresh, *op_hook);
        items = std::move(fresh);
        // What the walks showed on the way is over; the key's own report
        // comes after.
        status_line1("", STATUS_ATTR);
        status_line2("", STATUS_ATTR);
        range = {opt.dynamic_scroll, 0, 0, int(items.size()) - 1, 0, 0, list_page_size()};
        // After the last of 5 entries is erased, pos 4 is past the new max of 3 and becomes 3. An
        // empty trash has max -1, which ends in go(0); current() guards against using that
        // position.
        if (pos > range.max)
            pos = range.max;
        range.go(pos > 0 ? pos : 0);
    }

    // Null on an empty trash. The pointer leads into items and dies with the next load, so a
    // command must copy what it still needs after it.
    const TrashItem *current() const
    {
        return items.empty() ? nullptr : &items[size_t(range.pos)];
    }

    void relayout() override { range.fit(list_page_size()); }

    void draw() override
    {
        draw_heading();
        for (int i = 0; i < range.page_size; i++)
            draw_line(range.page + i);
        // The size without the closing null is 28, so on 80 columns the text starts at (80 - 28) /
        // 2 + 1 = 27.
        if (items.empty())
            con_put_at((con_max_x() - int(sizeof EMPTY_TEXT - 1)) / 2 + 1, 10, EMPTY_TEXT, NO_FILES_ATTR);
        draw_foot();
    }

    bool key(int k) override;

private:
    void draw_heading()
    {
        put_row(1, "ZEL Trash ( newest first )", HEADER_ATTR);
        std::string home = trash_data_home();
        home = home.empty() ? "none (no HOME)" : home + "/Trash/";
        put_row(2, text_one_row(("Home trash: " + home).c_str()), HEADER_ATTR);
        String heading;
        heading.format(ROW_FORMAT, "DELETED", "SiZE", "ORIGINAL PATH");
        put_row(COLUMN_HEAD_ROW, heading, COLUMN_HEAD_ATTR);
        String counter;
        counter.format("%5d of %5d ", items.empty() ? 0 : range.pos + 1, int(items.size()));
        // Drawn after the heading, whose clearing would wipe it. The counter is 15 characters wide
        // up to 99999 entries, so on 80 columns it fills columns 66 to 80.
        con_put_at(con_max_x() - 14, COLUMN_HEAD_ROW, counter.c_text(), COLUMN_HEAD_ATTR);
    }

    void draw_line(int n)
    {
        int row = LIST_TOP_ROW + n - range.page;
        if (n >= int(items.size())) {
            put_row(row, "~", EMPTY_ROW_ATTR);
            return;
        }
        put_row(row, item_row(items[size_t(n)]), n == range.pos ? LIST_CURRENT_ATTR : LIST_ROW_ATTR);
    }

    void draw_foot()
    {
        const TrashItem *item = current();
        put_row(con_max_y() - 3, text_one_row(item ? item->original.c_str() : ""), HEADER_ATTR);
        put_row(con_max_y() - 2,
                "----- R Restore --- E Erase for good --- X Empty the trash --- ESC Exit -----",
                HEADER_ATTR);
    }
};

using TrashCommand = bool (*)(TrashView &view, int key);

// The answer to a restore onto a taken name: another name for it, taken
// from the original's directory when it is relative. False on Escape.
bool other_name(std::string &target, const std::string &original)
{
    String answer(target.c_str());
    if (!prompt_line("Name taken, restore as: ", answer, HID_PATH) || answer.length() == 0)
        return false;
    target = answer.c_text();
    // A typed b.txt for the original /home/u/a.txt becomes /home/u/b.txt. After Escape or an empty
    // answer target is untouched and still holds the last name tried.
    if (target[0] != '/')
        target = original.substr(0, original.rfind('/') + 1) + target;
    return true;
}

void report_restore(int err, const std::string &target)
{
    if (err == 0) {
        status_line1(("Restored: " + target).c_str(), STATUS_ATTR);
        return;
    }
    status_line1(target.c_str(), STATUS_ATTR);
    if (err == ESTALE) {
        status_line2("The entry changed in the trash meanwhile: nothing restored", STATUS_ATTR);
        return;
    }
    status_error(err);
}

bool key_restore(TrashView &view, int)
{
    const TrashItem *item = view.current();
    if (!item)
        return false;
    std::string target = item->original;
    int err = trash_restore(*item, target.c_str(), *op_hook);
    // A taken name asks again, until the restore gives another result or the user gives up. item
    // stays valid through the loop because load comes after it.
    while (err == EEXIST && other_name(target, item->original))
        err = trash_restore(*item, target.c_str(), *op_hook);
    view.restored = view.restored || err == 0;
    view.load(view.range.pos);
    // EEXIST is left over when the user gave up the prompt, which needs no report. The report
    // follows load because load clears the status lines.
    if (err != EEXIST)
        report_restore(err, target);
    return false;
}

bool key_erase(TrashView &view, int)
{
    const TrashItem *item = view.current();
    if (!item || !ask_erase(item->size, item->original.c_str()))
        return false;
    op_hook->start();
    // Copied because load replaces the items that item points into, and the path is still wanted
    // for the error report.
    std::string path = item->file_path;
    int err = 0;
    bool failed = trash_erase(*item, *op_hook, &err) == CR_ERROR;
    // A record without steps marks the erase as an operation that cannot be undone. It is written
    // whatever the result, since a failed or cancelled tree may be partly gone.
    undo_record(undo_log, UndoOp{UndoKind::erase, {}});
    view.load(view.range.pos);
    if (failed) {
        status_line1(path.c_str(), STATUS_ATTR);
        status_error(err);
    }
    return false;
}

bool key_empty(TrashView &view, int)
{
    if (view.items.empty())
        return false;
    String question;
    question.format("Empty the trash: %d entries? ( ENTER=Yes, ESC=No )", int(view.items.size()));
    alert_beep();
    status_line1(question.c_text(), STATUS_ATTR);
    int key = modal_read_key();
    status_line1("", STATUS_ATTR);
    if (key != KC_ENTER)
        return false;
    op_hook->start();
    for (const TrashItem &item : view.items) {
        int err = 0;
        // A cancel between two entries ends the run like one during an erase, without a question;
        // other failures ask first.
        CopyResult r = op_hook->cancel() ? CR_ABORTED : trash_erase(item, *op_hook, &err);
        if (r == CR_ABORTED || (r != CR_OK && !ask_continue_run(item.file_path.c_str(), true, err)))
            break;
    }
    undo_record(undo_log, UndoOp{UndoKind::erase, {}});
    view.load(0);
    return false;
}

// True from a command goes back through TrashView::key and ends the view; the other commands
// return false.
bool key_leave(TrashView &, int)
{
    return true;
}

template <void (ScrollRange::*Move)()> bool key_move(TrashView &view, int)
{
    (view.range.*Move)();
    return false;
}

const KeyRowOf<TrashCommand> trash_keys[] = {
    {'r', 'r', key_restore},
    {'e', 'e', key_erase},
    {'x', 'x', key_empty},
    {KC_ESC, KC_ESC, key_leave},
    {KC_HOME, KC_HOME, key_move<&ScrollRange::home>},
    {KC_END, KC_END, key_move<&ScrollRange::end>},
    {KC_UP, KC_UP, key_move<&ScrollRange::up>},
    {KC_DOWN, KC_DOWN, key_move<&ScrollRange::down>},
    {KC_PGUP, KC_PGUP, key_move<&ScrollRange::page_up>},
    {KC_PGDN, KC_PGDN, key_move<&ScrollRange::page_down>},
};

bool TrashView::key(int k)
{
    k = ascii_lower(k);
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    const auto *row = find_key_row(trash_keys, k);
    return row && row->command(*this, k);
}

} // namespace

void trash_view()
{
    TrashView view;
    view.load(0);
    con_set_attr(PLAIN_ATTR);
    con_clear();
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    run_modal(view);
    con_clear();
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    redraw_request = 2;
    if (view.restored)
        rescan_keep_selection(0);
}
