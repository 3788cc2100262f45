// The default hook of the engines: status lines, progress figure, questions.
#include "zelreport.h"

#include "console.h"
#include "dkstring.h"
#include "dkuti.h"
#include "fatal.h"
#include "menus.h"
#include "modal.h"
#include "platform.h"
#include "textcells.h"
#include "zelarc.h"
#include "zelcolors.h"
#include "zelcopy.h"
#include "zelfindui.h"
#include "zelhook.h"
#include "zelprompt.h"
#include "zelsizes.h"
#include "zelview.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

double copy_poll_interval = 1.0 / 30;
double (*copy_clock)() = nullptr;

namespace {

const char *const OVERWRITE_ROWS =
    "Y Yes,N No,A Always overwrite,V Never overwrite,I If newer (MODIFY),"
    "W Always if newer (MODIFY),  Abort (ESC)";
// The free-space question of the whole run and the create-directory
// question share their rows.
const char *const CONTINUE_ANYWAY_ROWS = "C Continue anyway,  Abort (ESC)";
const char *const FILE_SPACE_ROWS =
    "C Continue anyway,S Skip file,N No free space check,  Abort (ESC)";
const char *const RUN_ERROR_ROWS = "C Continue operation,  Abort (ESC)";
const char *const ENTRY_ERROR_ROWS = "T Try again,S Skip/continue,  Abort (ESC)";
const char *const SPACE_TITLE = "Error prompt";
const char *const ERASE_ERROR_TITLE = "Erase error";
const char *const SPACE_TEXT = "Insufficient disk space! Free: %.0f, Required: %.0f";

// The error question of a failing step: the path, the system's text, the menu.
int ask_error(const char *path, const char *title, const char *rows, int err)
{
    status_line1(path, STATUS_ATTR);
    status_error(err);
    return choice_menu(title, rows);
}

void show_space(const char *path, double free_bytes, double need)
{
    alert_beep();
    char msg[160];
    std::snprintf(msg, sizeof msg, SPACE_TEXT, free_bytes, need);
    status_line1(msg, STATUS_ATTR);
    status_line2(path, STATUS_ATTR);
}

double percent(double part, double whole)
{
    double p = part * 100 / whole;
    return p > 100 ? 100 : p;
}

// The figure takes 11 cells, whatever the numbers: the file's percentage,
// then the whole run's; without a usable total (not counted, or the count
// was cancelled) the file's alone.
void show_progress(double file_done, double file_size, double done_bytes, double total_bytes)
{
    DK_ASSERT_TEXT(file_done >= 0 && file_size >= 0, "file_done >= 0 && file_size >= 0");
    double size = file_size < 1 ? 1 : file_size;
    bool whole = total_bytes >= 1;
    double overall = whole ? percent(file_done + done_bytes, total_bytes) : 0;
    char text[64];
    if (!whole)
        std::snprintf(text, sizeof text, "%5.1f%%     ", percent(file_done, size));
    else if (file_done == size)
        std::snprintf(text, sizeof text, "     %%%5.1f", overall);
    else
        std::snprintf(text, sizeof text, "%5.1f%%%5.1f", percent(file_done, size), overall);
    con_put_at(con_max_x() - 12, con_max_y(), text, PROGRESS_ATTR);
}

// The status lines of a running engine.
using Clock = std::chrono::steady_clock;

// True, and the time kept, when at least `interval` seconds have passed
// since the last true answer (the first call always answers true).
bool interval_passed(Clock::time_point &last, bool &started, double interval)
{
    auto now = Clock::now();
    if (started && std::chrono::duration<double>(now - last).count() < interval)
        return false;
    started = true;
    last = now;
    return true;
}

void show_step(Step what, const char *path, const char *title, double bytes)
{
    switch (what) {
    case Step::copy_to: {
        String target = path;
        text_ellipsize(target, con_max_x() - 10);
        String line = "COPY TO: ";
        line.append(target.c_text());
        status_line1(line.c_text(), STATUS_ATTR);
        // The title row is written whole up to the progress figure, so that
        // nothing of a longer text stays behind it.
        String row = title;
        text_fit_cells(row, con_max_x() - 13);
        con_put_at(1, con_max_y(), row.c_text(), STATUS_ATTR);
        break;
    }
    case Step::moving:
        status_line2("MOVING FILE", STATUS_ATTR);
        break;
    case Step::erase_entry:
        status_line1(path, STATUS_ATTR);
        break;
    case Step::erased_dir:
        if (bytes >= 0) {
            std::string freed = "ERASE: " + grouped_number(bytes) + " bytes freed.";
            status_line2(freed.c_str(), STATUS_ATTR);
        }
        status_line1(path, STATUS_ATTR);
        break;
    case Step::sized_dir:
    case Step::find_dir: {
        String shown = path;
        text_ellipsize(shown, con_max_x() - 1);
        status_line2(shown.c_text(), STATUS_ATTR);
        break;
    }
    case Step::reading:
        if (bytes < 0) {
            status_line1("Rescanning files...", STATUS_ATTR);
        } else {
            char msg[64];
            std::snprintf(msg, sizeof msg, "Rescanning files... (%5d)  ", int(bytes));
            status_line1(msg, STATUS_ATTR);
        }
        break;
    case Step::reading_panelizer:
        status_line1("Rescanning files...(external panelizer)", STATUS_ATTR);
        break;
    case Step::read_done:
        status_line1("", STATUS_ATTR);
        status_line2("", STATUS_ATTR);
        break;
    case Step::find_hit:
        find_log_hit(path);
        break;
    case Step::automount:
        status_line1("AutoMount point detected, executing:", STATUS_ATTR);
        status_line2(path, STATUS_ATTR);
        break;
    case Step::automount_failed:
        status_line1("AutoMount failed! ( press ESC ) reason:", STATUS_ATTR);
        status_line2(path, STATUS_ATTR);
        alert_beep();
        modal_read_key();
        break;
    case Step::archive_unreadable:
        status_line2("Archive cannot be recognized or cannot be read", STATUS_ATTR);
        break;
    case Step::archive_script_missing:
        status_line2("rx_auto not found", STATUS_ATTR);
        break;
    case Step::comparing:
        status_line1(path, STATUS_ATTR);
        break;
    case Step::tree_rebuilding:
        status_line1("Rebuilding tree...", STATUS_ATTR);
        break;
    case Step::tree_loaded:
        status_line1("DirTree loaded ok.", STATUS_ATTR);
        break;
    case Step::tree_load_failed:
        status_line1("DirTree load error.", STATUS_ATTR);
        break;
    case Step::tree_saved:
        status_line1("DirTree saved ok.", STATUS_ATTR);
        break;
    case Step::tree_save_failed:
        status_line1("DirTree save error.", STATUS_ATTR);
        break;
    }
}

void show_scanned(const char *path, double size, double done, double total)
{
    std::string line(std::strlen(path) + 64, '\0');
    std::snprintf(line.data(), line.size(), "Scanning %4.1f%% (%12.0f bytes in %s ) ",
                  100 * done / (total + 1), size, path);
    line.resize(std::strlen(line.c_str()));
    status_line1(line.c_str(), STATUS_ATTR);
}

Overwrite ask_overwrite_question(const char *src, const FileStatus &s, const char *dst,
                                 const FileStatus &d)
{
    char time_mark = s.mtime == d.mtime ? '*' : ' ';
    char size_mark = s.size == d.size ? '*' : ' ';
    const struct {
        const char *label;
        const FileStatus &st;
        const char *path;
    } sides[] = {{"SRC", s, src}, {"DST", d, dst}};
    for (int i = 0; i < 2; i++) {
        char when[32];
        short_time_text(time_t(sides[i].st.mtime), when);
        std::string size = grouped_number(double(sides[i].st.size));
        std::string line(std::strlen(sides[i].path) + 80, '\0');
        std::snprintf(line.data(), line.size(), "%s: %s%c %11s%c %s", sides[i].label, when,
                      time_mark, size.c_str(), size_mark, sides[i].path);
        line.resize(std::strlen(line.c_str()));
        if (i == 0)
            status_line1(line.c_str(), STATUS_ATTR);
        else
            status_line2(line.c_str(), STATUS_ATTR);
    }
    alert_beep();
    int answer = choice_menu("Overwrite", OVERWRITE_ROWS);
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    static const struct {
        int key;
        Overwrite answer;
    } answers[] = {
        {'Y', Overwrite::yes},      {'N', Overwrite::no},       {'A', Overwrite::always},
        {'V', Overwrite::never},    {'I', Overwrite::if_newer}, {'W', Overwrite::always_if_newer},
    };
    for (const auto &a : answers)
        if (a.key == answer)
            return a.answer;
    return Overwrite::abort;
}

// The menu keys of the answers the questions offer.
Answer answer_of(int key)
{
    switch (key) {
    case 'T':
        return Answer::retry;
    case 'S':
        return Answer::skip;
    case 'C':
        return Answer::go_on;
    case 'N':
        return Answer::no_check;
    default:
        return Answer::abort;
    }
}

// "118.4 MB/s  0:12 left": the rate since the run's first byte, and the
// time the rest takes at that rate when the total is known.
std::string rate_text(double bytes, double seconds, double left_bytes)
{
    if (seconds <= 0 || bytes <= 0)
        return "";
    double rate = bytes / seconds;
    char text[64];
    int n = std::snprintf(text, sizeof text, "%.1f MB/s", rate / 1e6);
    if (left_bytes >= 0) {
        long left = std::lround(left_bytes / rate);
        if (left >= 3600)
            std::snprintf(text + n, sizeof text - size_t(n), "  %ld:%02ld:%02ld left", left / 3600,
                          left / 60 % 60, left % 60);
        else
            std::snprintf(text + n, sizeof text - size_t(n), "  %ld:%02ld left", left / 60, left % 60);
    }
    return text;
}

// Seconds after the run's first byte before its rate is shown.
constexpr double RATE_AFTER = 0.5;

double steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class UiHook : public OpHook {
public:
    void start() override
    {
        flush();
        poll_started_ = false;
        draw_started_ = false;
        rate_started_ = false;
        rate_width_ = 0;
    }

    // The name and figures of the file being copied change with every
    // small file and every block: they are drawn at most as often as the
    // keyboard is looked at, and the latest state waits until then. Every
    // other text (a question, an error, another step) draws what waits
    // first, so that what the user sees with it is exactly the last state.
    void flush()
    {
        if (progress_pending_ && progress_first_)
            draw_progress();
        bool titled = step_pending_;
        if (step_pending_) {
            step_pending_ = false;
            show_step(Step::copy_to, step_path_.c_str(), step_title_.c_str(), -1);
        }
        // The title is written over the whole row: the latest figures go
        // back on it, or a run of small files (a new title for each) would
        // never show its rate.
        if (progress_pending_ || (titled && rate_started_))
            draw_progress();
    }

    // The key check is what sends the screen to the terminal (the console
    // flushes before it looks for a key). Checking before every block and
    // every small file would let the progress output dominate a copy; so
    // the keyboard is looked at no more than about 30 times a second. The
    // screen contents stay exact, only the sending is limited.
    bool cancel() override
    {
        if (!interval_passed(last_poll_, poll_started_, copy_poll_interval))
            return false;
        flush();
        return esc_break();
    }

    void progress(double file_done, double file_size, double done_bytes, double total_bytes) override
    {
        DK_ASSERT_TEXT(file_done >= 0 && file_size >= 0, "file_done >= 0 && file_size >= 0");
        // The rate counts from the first figure, drawn or not.
        if (!rate_started_) {
            rate_started_ = true;
            rate_t0_ = copy_clock();
            rate_bytes0_ = file_done + done_bytes;
        }
        pending_ = {file_done, file_size, done_bytes, total_bytes};
        progress_pending_ = true;
        progress_first_ = false;
        if (interval_passed(last_draw_, draw_started_, copy_poll_interval))
            flush();
    }

    void step(Step what, const char *path, const char *title, double bytes) override
    {
        // A reading's count every few hundred entries would otherwise be a
        // screen update every millisecond of a large directory; a count
        // skipped is never wanted later.
        if (what == Step::reading && bytes >= 0 && !interval_passed(last_count_, count_started_, copy_poll_interval))
            return;
        if (what != Step::copy_to) {
            flush();
            show_step(what, path, title, bytes);
            return;
        }
        step_path_ = path;
        step_title_ = title ? title : "";
        step_pending_ = true;
        progress_first_ = progress_pending_;
        if (interval_passed(last_draw_, draw_started_, copy_poll_interval))
            flush();
    }

    void scanned(const char *path, double size, double done, double total) override
    {
        flush();
        show_scanned(path, size, done, total);
    }

    Answer error(Fault kind, const char *path, int err) override
    {
        flush();
        static const char *const titles[] = {"Copy/Move/SymLink error", ERASE_ERROR_TITLE,
                                             "Create dir error"};
        const char *rows = kind == Fault::create_dir ? CONTINUE_ANYWAY_ROWS : ENTRY_ERROR_ROWS;
        return answer_of(ask_error(path, titles[int(kind)], rows, err));
    }

    Overwrite overwrite(const char *src, const FileStatus &s, const char *dst,
                        const FileStatus &d) override
    {
        flush();
        return ask_overwrite_question(src, s, dst, d);
    }

    Answer no_space(const char *dst, double free_bytes, double need) override
    {
        flush();
        show_space(dst, free_bytes, need);
        return answer_of(choice_menu(SPACE_TITLE, FILE_SPACE_ROWS));
    }

private:
    struct Figures {
        double file_done, file_size, done_bytes, total_bytes;
    };

    void draw_progress()
    {
        progress_pending_ = false;
        const Figures &f = pending_;
        show_progress(f.file_done, f.file_size, f.done_bytes, f.total_bytes);
        show_rate(f.file_done + f.done_bytes, f.total_bytes);
    }

    // The rate and time left stand on the title row just before the
    // progress figure, where the row has room for them, once the run has
    // gone on long enough for a rate to mean something.
    void show_rate(double bytes, double total_bytes)
    {
        double now = copy_clock();
        if (now - rate_t0_ < RATE_AFTER)
            return;
        double left = total_bytes >= 1 ? total_bytes - bytes : -1;
        std::string text = rate_text(bytes - rate_bytes0_, now - rate_t0_, left < 0 ? -1 : left);
        int end = con_max_x() - 13;
        int width = int(text.size()) > rate_width_ ? int(text.size()) : rate_width_;
        if (text.empty() || end - width < 30)
            return;
        rate_width_ = width;
        String shown = text.c_str();
        shown.pad(width, ' ');
        con_put_at(end - width, con_max_y(), shown.c_text(), STATUS_ATTR);
    }

    Clock::time_point last_poll_, last_draw_;
    bool poll_started_ = false;
    bool draw_started_ = false;
    Clock::time_point last_count_;
    bool count_started_ = false;
    bool step_pending_ = false, progress_pending_ = false;
    // The waiting figure came before the waiting step (it belongs to the
    // file before), so it is drawn first.
    bool progress_first_ = false;
    std::string step_path_, step_title_;
    Figures pending_{};
    bool rate_started_ = false;
    double rate_t0_ = 0, rate_bytes0_ = 0;
    int rate_width_ = 0;
};

} // namespace

std::string grouped_number(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    group_digits(buf);
    return buf;
}

namespace {

UiHook &the_ui_hook()
{
    if (!copy_clock)
        copy_clock = steady_seconds;
    static UiHook hook;
    return hook;
}

} // namespace

OpHook &ui_hook()
{
    return the_ui_hook();
}

void ui_hook_flush()
{
    the_ui_hook().flush();
}

void ui_attach()
{
    op_hook = &ui_hook();
    list_screen_attach();
}

void copy_progress(double file_done, double file_size, CopyState &state)
{
    show_progress(file_done, file_size, state.done_bytes, state.total_bytes);
}

int choice_menu(const char *title, const char *rows)
{
    int rows_count = 1;
    for (const char *p = rows; *p; p++)
        rows_count += *p == ',';
    int chosen = app_pick_text(title, rows, con_max_y() - rows_count - 5);
    if (chosen < 0)
        return 27;
    return ascii_upper(menu_look.exit_key);
}

bool ask_continue_run(const char *path, bool erase, int err)
{
    const char *title = erase ? ERASE_ERROR_TITLE : "Copy/Move error";
    return ask_error(path, title, RUN_ERROR_ROWS, err) == 'C';
}

bool ask_erase(double bytes, const char *what)
{
    std::string count = bytes < 0 ? std::string("( NO INFO! )") : grouped_number(bytes);
    alert_beep();
    std::string question =
        "ERASE: " + count + " bytes in: ( ENTER to confirm, other key to cancel )";
    status_line1(question.c_str(), STATUS_ATTR);
    status_line2(what, STATUS_ATTR);
    int key = modal_read_key();
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    return key == KC_ENTER;
}

bool ask_space_for_run(const char *target, double free_bytes, double need)
{
    show_space(target, free_bytes, need);
    return choice_menu(SPACE_TITLE, CONTINUE_ANYWAY_ROWS) == 'C';
}
