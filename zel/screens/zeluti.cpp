#include "console.h"
#include "dkstring.h"
#include "platform.h"
#include "zelcolors.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zelhist.h"
#include "zellist.h"
#include "zelprompt.h"
#include "zelsignal.h"
#include "zelsizes.h"
#include "zelstate.h"
#include "zeluti.h"
#include "zelview.h"

#include <cstdio>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------- macros

namespace {

// A name as one shell word. A relative name that starts with "-" or "+"
// would be taken as an option (or, by some editors, as a command) by the
// program it is given to: it goes in as "./NAME". Absolute paths start
// with "/" and stay as they are.
std::string name_word(const char *name)
{
    if (name[0] != '-' && name[0] != '+')
        return plat_shell_quote(name);
    return plat_shell_quote((std::string("./") + name).c_str());
}

// One shell word: values from the file system or the program's paths can
// hold any byte, and must reach the command as exactly one argument. An
// empty value too: left out, it would shift every argument after it.
// A value with characters goes in as one quoted word; an empty value puts
// in nothing, so that the words of a configured command keep the places
// the user counted on.
void append_word(String &out, const char *value)
{
    if (value && *value)
        out.append(name_word(value).c_str());
}

bool has_option(const String &options, char letter)
{
    return text_find_char(options.c_text(), letter) >= 0;
}

} // namespace

int expand_macros(String &text, String &options)
{
    String out;
    String scratch;
    FileEntry *fi = current_entry();
    bool archive = work_mode == WM_ARCHIVE;
    const char *s = text.c_text();

    for (int i = 0; s[i]; i++) {
        if (s[i] != '%') {
            out.append_char(s[i]);
            continue;
        }
        char c = s[++i];
        if (!c)
            break;
        switch (c) {
        case 'f':
        case 'F':
            if (!fi)
                break;
            // Archive members are named as the listing gives them; the
            // scratch value stays for the names of the file system.
            if (archive) {
                append_word(out, fi->name());
                break;
            }
            scratch = fi->name();
            if (c == 'F' && fi->name()[0] != '/')
                scratch = work_path + fi->name();
            // No short aliases on this platform: the %_ flag changes nothing.
            append_word(out, scratch.c_text());
            break;
        case 'e': {
            // %F before it can leave a path of any length here.
            std::vector<char> buffer(scratch.length() + 1);
            path_stem(scratch.c_text(), buffer.data());
            scratch = buffer.data();
            append_word(out, scratch.c_text());
            break;
        }
        case 'E':
            if (!fi)
                break;
            scratch = fi->ext();
            append_word(out, scratch.c_text());
            break;
        case 's':
            if (!fi)
                break;
            scratch.format("%.0f", fi->_size < 0 ? 0.0 : fi->_size);
            out.append(scratch);
            break;
        case '?':
            if (!prompt_line("Enter parameter:", scratch, HID_PARAMETER))
                return 3;
            out.append(scratch);
            break;
        case 'd': {
            String dir;
            if (!path_prompt("Enter directory:", dir, false))
                return 3;
            scratch = dir;
            append_word(out, dir.c_text());
            break;
        }
        case 'c':
            scratch = work_path;
            append_word(out, scratch.c_text());
            break;
        case 'C':
            scratch = startup_path;
            append_word(out, scratch.c_text());
            break;
        case 'a':
            append_word(out, archive_name.c_text());
            break;
        case 'A':
            scratch = archive_path;
            append_word(out, scratch.c_text());
            break;
        case '_':
            break;
        case 'R':
        case 'r':
            options.append_char('r');
            break;
        case 'W':
        case 'w':
            options.append_char('w');
            break;
        case 'i':
            options.append_char('i');
            break;
        case 'n':
            options.append_char('n');
            break;
        default:
            out.append_char(c);
            break;
        }
    }
    text = out;
    return 0;
}

namespace {

// Waits for Enter on the plain terminal (the console is handed over).
// The safe point after a command: with a signal pending, the full screen
// is taken back (when it was handed over) so that the teardown leaves the
// terminal as it found it.
void end_if_signalled(bool paused)
{
    if (!pending_signal())
        return;
    if (paused)
        con_resume();
    check_signal();
}

// The message on the terminal and the Enter from it: standard input and
// output may be redirected (zel < /dev/null, zel | tee log).
void wait_enter(const char *message)
{
    FILE *tty = std::fopen("/dev/tty", "r+");
    FILE *out = tty ? tty : stdout;
    FILE *in = tty ? tty : stdin;
    std::fputs(message, out);
    std::fflush(out);
    for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) {
    }
    if (tty)
        std::fclose(tty);
}

} // namespace

int run_command(const char *command, const char *options)
{
    String text = command ? command : "";
    String opts = options ? options : "";
    if (expand_macros(text, opts) == 3)
        return 3;
    const char *const argv[] = {PLAT_SHELL, "-c", text.c_text(), nullptr};
    return run_program(argv, opts.c_text());
}

int run_program(const char *const argv[], const char *options)
{
    String opts = options ? options : "";
    bool hand_over = !has_option(opts, 'n');
    if (hand_over) {
        con_clear(PLAIN_ATTR);
        con_goto(1, 1);
        con_cursor_show();
        con_pause(true);
    }

    int status = plat_run(argv);
    // A termination signal that came while the command ran is acted on now,
    // not after the user has answered a message.
    end_if_signalled(hand_over);
    bool must_wait = status != 0 || has_option(opts, 'w');
    // Without the hand-over the terminal is still in full-screen mode; it
    // is left only for the message, so that the Enter can be read.
    if (must_wait && !hand_over)
        con_pause();
    if (status != 0) {
        char message[128];
        std::snprintf(message, sizeof message,
                      "*** execution failed, system() == %d, press enter ***", status);
        wait_enter(message);
        end_if_signalled(true);
    }
    if (has_option(opts, 'w')) {
        wait_enter("*** press enter ***");
        end_if_signalled(true);
    }
    if (must_wait && !hand_over)
        con_resume();

    if (hand_over) {
        con_resume();
        con_cursor_hide();
        con_clear(PLAIN_ATTR);
    }
    plat_chdir(work_path.c_text());
    if (has_option(opts, 'r'))
        rescan_files(0);
    if (hand_over)
        redraw_request = 2;
    // As the Down key: with "n" nothing else redraws the two rows.
    if (has_option(opts, 'i'))
        cursor_down();
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    return 0;
}

void shell_key()
{
    con_clear(PLAIN_ATTR);
    run_command(shell_prog.length() ? shell_prog.c_text() : PLAT_SHELL, "");
    redraw_request = 2;
}

void run_panelizer(const char *record)
{
    const char *comma = record ? std::strchr(record, ',') : nullptr;
    if (!comma)
        return;
    String command = comma + 1;
    String ignored;
    // A cancelled prompt must not leave a half-expanded command behind.
    if (expand_macros(command, ignored) == 3)
        return;
    external_panelizer = command;
    rescan_files(0);
}

// ---------------------------------------------------------------- sizes and times

double selection_size(bool one)
{
    double total = 0;
    for (int i = 0; i < files_count; i++) {
        FileEntry *fi = files_list[i];
        if (!entry_taken(i, one) || fi->_is_link)
            continue;
        if (!fi->_is_dir) {
            total += fi->_size;
            continue;
        }
        double size = dir_size(fi->name());
        if (size < 0) {
            total = -1;
            break;
        }
        fi->set_size(size);
        total += size;
    }
    update_totals();
    // Drawn now, not at the next loop turn: the caller's question about
    // these bytes is shown over the list that holds them.
    draw_screen();
    draw_info();
    return total;
}

String command_word(const char *path)
{
    String word(name_word(path).c_str());
    word.replace_all("%", "%%");
    return word;
}

String command_with_path(const char *command, const char *path)
{
    return command_with_file(command, command_word(path).c_text());
}

// Every "%f" and "%F" of the command becomes the text word, in one pass so
// that a word holding "%F" itself is left alone.
String command_with_file(const char *command, const char *word)
{
    String out;
    for (const char *p = command; *p; ++p) {
        if (p[0] == '%' && (p[1] == 'f' || p[1] == 'F')) {
            out.append(word);
            ++p;
        } else if (p[0] == '%' && p[1]) {
            // Keep other escapes whole, so "%%f" stays a literal "%f".
            out.append_char(p[0]);
            out.append_char(p[1]);
            ++p;
        } else {
            out.append_char(*p);
        }
    }
    return out;
}
