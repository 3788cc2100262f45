// ncurses backend of the console, and the terminal key decoder.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "console_curses.h"

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "fatal.h"
#include "textcells.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>
#include <wchar.h>

// ---- code page 437 ----------------------------------------------------------------

namespace {

const unsigned short cp437_low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

const unsigned short cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

} // namespace

int cp437_glyph(unsigned char c)
{
    if (c < 32)
        return cp437_low[c];
    if (c == 127)
        return 0x2302;
    if (c >= 128)
        return cp437_high[c - 128];
    return c;
}

// ---- key decoding ------------------------------------------------------------------

namespace {

// xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl).
bool mod_ctrl(int mod)
{
    return mod > 1 && ((mod - 1) & 4);
}

bool mod_alt(int mod)
{
    return mod > 1 && ((mod - 1) & 2);
}

bool mod_shift(int mod)
{
    return mod > 1 && ((mod - 1) & 1);
}

// Function key n (1..12) with an xterm modifier.
int fkey_code(int n, int mod)
{
    if (n < 1 || n > 12)
        return 0;
    if (n <= 10) {
        int base = mod_ctrl(mod) ? KC_CTRL_F1 : mod_alt(mod) ? KC_ALT_F1
                 : mod_shift(mod) ? KC_SHIFT_F1 : KC_F1;
        return base + n - 1;
    }
    int base = mod_ctrl(mod) ? KC_CTRL_F11 : mod_alt(mod) ? KC_ALT_F11
             : mod_shift(mod) ? KC_SHIFT_F11 : KC_F11;
    return base + n - 11;
}

struct CtrlVariant {
    int key;
    int with_ctrl;
};

const CtrlVariant ctrl_variants[] = {
    {KC_LEFT, KC_CTRL_LEFT}, {KC_RIGHT, KC_CTRL_RIGHT}, {KC_UP, KC_CTRL_UP},
    {KC_DOWN, KC_CTRL_DOWN}, {KC_HOME, KC_CTRL_HOME},   {KC_END, KC_CTRL_END},
    {KC_PGUP, KC_CTRL_PGUP}, {KC_PGDN, KC_CTRL_PGDN},   {KC_INS, KC_CTRL_INS},
    {KC_DEL, KC_CTRL_DEL},
};

// A cursor or editing key with an xterm modifier: Ctrl has codes of its
// own, Shift and Alt give the plain key.
int nav_code(int key, int mod)
{
    if (!mod_ctrl(mod))
        return key;
    for (const CtrlVariant &v : ctrl_variants)
        if (v.key == key)
            return v.with_ctrl;
    return key;
}

struct AltKey {
    char ch;
    int code;
};

const AltKey alt_keys[] = {
    {'q', KC_ALT_Q}, {'w', KC_ALT_W}, {'e', KC_ALT_E}, {'r', KC_ALT_R},
    {'t', KC_ALT_T}, {'y', KC_ALT_Y}, {'u', KC_ALT_U}, {'i', KC_ALT_I},
    {'o', KC_ALT_O}, {'p', KC_ALT_P}, {'a', KC_ALT_A}, {'s', KC_ALT_S},
    {'d', KC_ALT_D}, {'f', KC_ALT_F}, {'g', KC_ALT_G}, {'h', KC_ALT_H},
    {'j', KC_ALT_J}, {'k', KC_ALT_K}, {'l', KC_ALT_L}, {'z', KC_ALT_Z},
    {'x', KC_ALT_X}, {'c', KC_ALT_C}, {'v', KC_ALT_V}, {'b', KC_ALT_B},
    {'n', KC_ALT_N}, {'m', KC_ALT_M}, {'1', KC_ALT_1}, {'2', KC_ALT_2},
    {'3', KC_ALT_3}, {'4', KC_ALT_4}, {'5', KC_ALT_5}, {'6', KC_ALT_6},
    {'7', KC_ALT_7}, {'8', KC_ALT_8}, {'9', KC_ALT_9}, {'0', KC_ALT_0},
    {'-', KC_ALT_MINUS}, {'=', KC_ALT_EQUALS},
};

// Alt+<byte>, or 0 when the key has no Alt code.
int alt_code(int c)
{
    c = ascii_lower(c);
    for (const AltKey &a : alt_keys)
        if (a.ch == c)
            return a.code;
    return 0;
}

// Alt held over a key that arrived already decoded (Escape + F1 from
// terminals that mark Alt with a leading Escape).
int alt_of(int key)
{
    if (key >= KC_F1 && key <= KC_F10)
        return key - KC_F1 + KC_ALT_F1;
    return key;
}

// The key of a "CSI n ~" sequence.
int tilde_code(int n, int mod)
{
    switch (n) {
    case 1: case 7: return nav_code(KC_HOME, mod);
    case 2: return nav_code(KC_INS, mod);
    case 3: return nav_code(KC_DEL, mod);
    case 4: case 8: return nav_code(KC_END, mod);
    case 5: return nav_code(KC_PGUP, mod);
    case 6: return nav_code(KC_PGDN, mod);
    case 11: case 12: case 13: case 14: case 15: return fkey_code(n - 10, mod);
    case 17: case 18: case 19: case 20: case 21: return fkey_code(n - 11, mod);
    case 23: case 24: return fkey_code(n - 12, mod);
    default: return 0;
    }
}

// The key of a cursor-style final letter (CSI or SS3).
int letter_code(int final, int mod)
{
    switch (final) {
    case 'A': return nav_code(KC_UP, mod);
    case 'B': return nav_code(KC_DOWN, mod);
    case 'C': return nav_code(KC_RIGHT, mod);
    case 'D': return nav_code(KC_LEFT, mod);
    case 'H': return nav_code(KC_HOME, mod);
    case 'F': return nav_code(KC_END, mod);
    case 'P': case 'Q': case 'R': case 'S': return fkey_code(final - 'P' + 1, mod);
    default: return 0;
    }
}

// The key of a mouse report's button code (xterm's: the button in the low
// two bits, then 4, 8 and 16 for Shift, Alt and Ctrl, 32 for motion, 64 for
// the wheel); 0 for a release, a motion or a button no screen acts on. The
// modifiers do not change what a click does.
int mouse_report_key(int code, int x, int y)
{
    struct Button {
        int code;
        MouseKind kind;
    };
    static const Button buttons[] = {
        {0, MOUSE_LEFT}, {1, MOUSE_MIDDLE}, {2, MOUSE_RIGHT}, {64, MOUSE_WHEEL_UP}, {65, MOUSE_WHEEL_DOWN},
    };
    if (x < 1 || y < 1)
        return 0;
    int button = code & ~(4 | 8 | 16);
    for (const Button &b : buttons)
        if (b.code == button)
            return mouse_key(b.kind, x, y);
    return 0;
}

constexpr int KEY_ALT_BACKSPACE = 1014;
constexpr int KEY_ALT_ENTER = 1028;

} // namespace

int KeyDecoder::next(int wait_ms)
{
    if (npending_ > 0) {
        int c = pending_[0];
        npending_--;
        std::memmove(pending_, pending_ + 1, sizeof(int) * npending_);
        return c;
    }
    return src_.next(wait_ms);
}

void KeyDecoder::push_back(int c)
{
    if (npending_ < int(sizeof(pending_) / sizeof(pending_[0])))
        pending_[npending_++] = c;
}

int KeyDecoder::read_key()
{
    for (;;) {
        int c = next(-1);
        if (c < 0)
            continue;
        if (c >= KC_EXTENDED)
            return c;
        int key;
        switch (c) {
        case 27: key = after_escape(); break;
        case 0: key = KC_CTRL_SPACE; break;
        case 127: key = KC_BACKSPACE; break;
        case 10: key = KC_ENTER; break;
        default: key = key_of_byte((unsigned char)c); break;
        }
        if (key != 0)
            return key;
    }
}

// After an Escape: a lone Escape, Alt+key, or a terminal sequence.
int KeyDecoder::after_escape()
{
    int d = next(KEY_ESC_WAIT_MS);
    if (d < 0)
        return KC_ESC;
    if (d >= KC_EXTENDED)
        return alt_of(d);
    if (d == '[')
        return csi_sequence();
    if (d == 'O')
        return ss3_sequence();
    if (d == 27) {
        // Escape before a sequence is Alt on some terminals; two Escapes
        // with nothing after them are two Escape keys.
        int e = next(KEY_ESC_WAIT_MS);
        if (e < 0) {
            push_back(27);
            return KC_ESC;
        }
        push_back(e);
        return alt_of(after_escape());
    }
    if (d == 127 || d == 8)
        return KEY_ALT_BACKSPACE;
    if (d == 13 || d == 10)
        return KEY_ALT_ENTER;
    int alt = alt_code(d);
    if (alt)
        return alt;
    // Alt over a key without an Alt code: deliver both keys.
    push_back(d);
    return KC_ESC;
}

int KeyDecoder::csi_sequence()
{
    int c = next(KEY_ESC_WAIT_MS);
    if (c < 0) {
        push_back('[');
        return KC_ESC;
    }
    if (c == '<')
        return sgr_mouse();
    if (c == 'M')
        return x10_mouse();
    if (c == '[') {
        // The Linux console's F1..F5: ESC [ [ A .. E.
        int f = next(KEY_ESC_WAIT_MS);
        return (f >= 'A' && f <= 'E') ? KC_F1 + f - 'A' : 0;
    }
    int params[4] = {0, 0, 0, 0};
    int nparams = 0;
    bool any = false, too_big = false;
    int guard = 0;
    while (c >= 0x20 && c <= 0x3F && guard++ < 32) {
        if (c >= '0' && c <= '9') {
            // No key has a number this large; the sequence is read to its
            // end and then dropped.
            if (nparams < 4 && params[nparams] > 9999)
                too_big = true;
            else if (nparams < 4)
                params[nparams] = params[nparams] * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            nparams++;
        }
        c = next(KEY_ESC_WAIT_MS);
        if (c < 0)
            return 0;
    }
    if (any || nparams > 0)
        nparams++;
    if (c < 0x40 || c > 0x7E || too_big)
        return 0;
    int p1 = nparams > 0 && params[0] ? params[0] : 1;
    int mod = nparams > 1 && params[1] ? params[1] : 1;
    if (c == '~')
        return tilde_code(p1, mod);
    if (c == 'Z')
        return KC_SHIFT_TAB;
    return letter_code(c, mod);
}

// A mouse report in the extended form, after its "ESC [ <": the button
// code, column and row in decimal, then "M" for a press or "m" for a
// release. The whole report is read, whatever it holds, so that none of it
// is ever taken for typed keys.
int KeyDecoder::sgr_mouse()
{
    int params[3] = {0, 0, 0};
    int n = 0;
    bool odd = false;
    int c = next(KEY_ESC_WAIT_MS);
    for (int guard = 0; c >= 0x20 && c <= 0x3F && guard < 64; guard++) {
        if (c >= '0' && c <= '9' && n < 3) {
            // Held below any overflow; a cell that far out is clamped anyway.
            if (params[n] <= 99999)
                params[n] = params[n] * 10 + (c - '0');
        } else if (c == ';') {
            n++;
        } else {
            odd = true;
        }
        c = next(KEY_ESC_WAIT_MS);
    }
    if (c != 'M' || n != 2 || odd)
        return 0;
    return mouse_report_key(params[0], params[1], params[2]);
}

// A mouse report in the first form, after its "ESC [ M": three bytes, each
// 32 more than the button code, the column and the row (so no cell past
// 223 can be told).
int KeyDecoder::x10_mouse()
{
    int bytes[3];
    bool odd = false;
    for (int &b : bytes) {
        b = next(KEY_ESC_WAIT_MS);
        if (b < 0)
            return 0;
        odd = odd || b < 32 || b > 255;
    }
    return odd ? 0 : mouse_report_key(bytes[0] - 32, bytes[1] - 32, bytes[2] - 32);
}

int KeyDecoder::ss3_sequence()
{
    int c = next(KEY_ESC_WAIT_MS);
    if (c < 0)
        return KC_ALT_O;
    int mod = 0;
    bool too_big = false;
    while (c >= '0' && c <= '9') {
        // As in the CSI sequences: a number this large is no key, and the
        // sequence is read to its end and dropped.
        if (mod > 9999)
            too_big = true;
        else
            mod = mod * 10 + (c - '0');
        c = next(KEY_ESC_WAIT_MS);
        if (c < 0)
            return 0;
    }
    if (too_big)
        return 0;
    if (mod == 0)
        mod = 1;
    if (c == 'M')
        return KC_ENTER;
    // The application keypad: ESC O p .. y are the digits, and so on.
    static const char keypad[] = "pqrstuvwxyjkmnol";
    static const char keypad_chars[] = "0123456789*+-./,";
    const char *k = c > 0 && c < 128 ? std::strchr(keypad, c) : nullptr;
    if (k)
        return keypad_chars[k - keypad];
    return letter_code(c, mod);
}

// ---- the ncurses backend --------------------------------------------------------------

namespace {

// PC colour order (blue first) onto the ANSI order (red first).
const short pc_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Without colours a highlight background becomes reverse video and a bright
// foreground bold, so that bars, marks and headings still stand out. Blue
// under a dim foreground is the colour of boxes and panels, not a highlight.
attr_t monochrome_attrs(int fg, int bg)
{
    bool panel = bg == CLR_BLUE && fg < 8;
    attr_t reverse = bg != CLR_BLACK && !panel ? A_REVERSE : A_NORMAL;
    return reverse | ((fg & 8) ? A_BOLD : A_NORMAL);
}

class CursesSource : public KeySource {
public:
    int next(int wait_ms) override;
};

class CursesBackend : public ConsoleBackend {
public:
    void open() override;
    void close() override;
    void pause(bool cleared) override;
    void open_terminal();
    void resume() override;
    int width() override { return w_; }
    int height() override { return h_; }
    int start_attr() override { return PLAIN_ATTR; }
    void set_attr(int a) override;
    void move(int x, int y) override { x_ = x; y_ = y; }
    int where_x() override { return x_; }
    int where_y() override { return y_; }
    void write(const char *text, int len) override;
    void clear_eol() override;
    void clear() override;
    void cursor(int visible) override;
    void bell() override;
    int key_waiting() override;
    int read_key() override;
    ConWait wait(int fd, int timeout_ms) override;
    void restore_terminal() override;
    void mouse(bool on) override;

    void take_size();
    int map_curses_key(int c);

private:
    void set_cell(int x, int y, const wchar_t *wc);
    void put_glyph(const TextGlyph &g);
    void fill(int x, int y, int count);
    void newline();
    void flush();
    void init_colours();
    void report_mouse(bool on);
    void send(const char *sequence);

    bool active_ = false;
    SCREEN *screen_ = nullptr;
    int tty_fd_ = -1;
    FILE *tty_ = nullptr;
    bool mouse_wanted_ = false;
    // The extended reports were asked of the terminal and not yet taken back.
    bool extended_mouse_ = false;
    int w_ = 80, h_ = 25;
    int x_ = 1, y_ = 1;
    int attr_ = PLAIN_ATTR;
    attr_t cur_attrs_ = A_NORMAL;
    short cur_pair_ = 0;
    int colour_mode_ = 0; // 2: 16 colours, 1: 8 colours + bold, 0: none
    int cursor_ = 1;
    CursesSource source_;
    KeyDecoder decoder_{source_};
};

CursesBackend g_curses;

void restore_at_exit()
{
    g_curses.restore_terminal();
}

void CursesBackend::take_size()
{
    w_ = COLS > 0 ? COLS : 80;
    h_ = LINES > 0 ? LINES : 25;
}

// NO_COLOR (set and not empty) asks every program for no colour at all: the
// screen is drawn as on a terminal that has none.
bool colour_refused()
{
    const char *v = std::getenv("NO_COLOR");
    return v && *v;
}

void CursesBackend::init_colours()
{
    colour_mode_ = 0;
    if (colour_refused() || !has_colors() || start_color() == ERR)
        return;
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
        for (int a = 0; a < 128; a++) {
            int fg = a & 15, bg = a >> 4;
            init_pair(short(a + 1), short(pc_to_ansi[fg & 7] + (fg & 8)), pc_to_ansi[bg]);
        }
        colour_mode_ = 2;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        // 64 pairs hold every combination only when pair 0 is one of them:
        // it becomes black on black.
        assume_default_colors(COLOR_BLACK, COLOR_BLACK);
        for (int a = 1; a < 64; a++)
            init_pair(short(a), pc_to_ansi[a & 7], pc_to_ansi[a >> 3]);
        colour_mode_ = 1;
    }
}

// The screen lives on the controlling terminal, whatever standard input and
// output are (a pipe to tee, /dev/null): ncurses gets /dev/tty for both.
// Without one, or on a terminal that cannot move its cursor (TERM=dumb or
// unknown), there is nothing to draw on: the program says so and ends.
void CursesBackend::open_terminal()
{
    // Opened again after a close: the same screen comes back.
    if (screen_) {
        set_term(screen_);
        refresh();
        return;
    }
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty) {
        std::fprintf(stderr, "zel: no terminal to run on (%s)\n", std::strerror(errno));
        std::exit(1);
    }
    const char *term = std::getenv("TERM");
    tty_fd_ = fileno(tty);
    tty_ = tty;
    screen_ = newterm(nullptr, tty, tty);
    if (!screen_) {
        std::fprintf(stderr, "zel: the terminal type '%s' is not known\n", term ? term : "");
        std::exit(1);
    }
    set_term(screen_);
    char *cup = tigetstr(const_cast<char *>("cup"));
    // tigetstr answers (char *)-1 for a name that is no string capability.
    if (!cup || cup == reinterpret_cast<char *>(-1)) { // NOLINT(performance-no-int-to-ptr)
        endwin();
        std::fprintf(stderr, "zel: the terminal type '%s' cannot place the cursor\n", term ? term : "");
        std::exit(1);
    }
}

void CursesBackend::open()
{
    // Cells hold Unicode (UTF-8 names, code page 437 glyphs), which needs a
    // UTF-8 character type even when the environment names none.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    set_escdelay(KEY_ESC_WAIT_MS);
    open_terminal();
    active_ = true;
    static bool hooked = false;
    if (!hooked) {
        dk_set_assert_hook(restore_at_exit);
        std::atexit(restore_at_exit);
        hooked = true;
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    idlok(stdscr, FALSE);
    intrflush(stdscr, FALSE);
    init_colours();
    take_size();
    x_ = y_ = 1;
    set_attr(PLAIN_ATTR);
    cursor(1);
    if (mouse_wanted_)
        report_mouse(true);
}

// The terminal library knows how each terminal is asked for mouse reports;
// on top of that come the extended reports (SGR 1006), which tell every
// column and row, also past 223. The reports themselves go to the key
// decoder as bytes: the library makes one gesture of the reports that
// arrive together, and a turn of the wheel sends several at once.
void CursesBackend::report_mouse(bool on)
{
    const mmask_t presses = BUTTON1_PRESSED | BUTTON2_PRESSED | BUTTON3_PRESSED |
                            BUTTON4_PRESSED | BUTTON5_PRESSED;
    bool reporting = mousemask(on ? presses : 0, nullptr) != 0;
    mouseinterval(0);
    keyok(KEY_MOUSE, FALSE);
    if (reporting && !extended_mouse_)
        send("\033[?1006h");
    else if (!reporting && extended_mouse_)
        send("\033[?1006l");
    extended_mouse_ = reporting;
}

void CursesBackend::mouse(bool on)
{
    mouse_wanted_ = on;
    if (active_)
        report_mouse(on);
}

// Straight to the terminal, past the library's buffer: also safe where the
// library's output is not (the signal teardown).
void CursesBackend::send(const char *sequence)
{
    if (!tty_)
        return;
    ssize_t n = ::write(fileno(tty_), sequence, std::strlen(sequence));
    (void)n;
}

void CursesBackend::close()
{
    restore_terminal();
}

void CursesBackend::restore_terminal()
{
    if (!active_)
        return;
    active_ = false;
    curs_set(1);
    endwin();
    // The library took its own reports back as it left; the extended form
    // goes with them, so that the shell's terminal selects text again.
    if (extended_mouse_)
        send("\033[?1006l\033[?1000l");
    extended_mouse_ = false;
}

void CursesBackend::pause(bool cleared)
{
    if (!active_)
        return;
    flush();
    endwin();
    if (extended_mouse_)
        send("\033[?1006l\033[?1000l");
    extended_mouse_ = false;
    if (cleared) {
        char *clear = tigetstr(const_cast<char *>("clear"));
        if (clear && clear != reinterpret_cast<char *>(-1)) // NOLINT(performance-no-int-to-ptr)
            putp(clear);
        std::fflush(stdout);
    }
}

void CursesBackend::resume()
{
    if (!active_)
        return;
    refresh();
    take_size();
    curs_set(cursor_ ? 2 : 0);
    // What ran meanwhile may have left the terminal's mouse modes anyhow.
    if (mouse_wanted_)
        report_mouse(true);
}

void CursesBackend::set_attr(int a)
{
    attr_ = a & 0x7F;
    int fg = attr_ & 15, bg = attr_ >> 4;
    if (colour_mode_ == 2) {
        cur_attrs_ = A_NORMAL;
        cur_pair_ = short(attr_ + 1);
    } else if (colour_mode_ == 1) {
        cur_attrs_ = (fg & 8) ? A_BOLD : A_NORMAL;
        cur_pair_ = short((fg & 7) + 8 * bg);
    } else {
        cur_attrs_ = monochrome_attrs(fg, bg);
        cur_pair_ = 0;
    }
}

// wc: the base character and its marks, terminated.
void CursesBackend::set_cell(int x, int y, const wchar_t *wc)
{
    if (!active_ || x < 1 || y < 1 || x > w_ || y > h_)
        return;
    cchar_t cc;
    setcchar(&cc, wc, cur_attrs_, cur_pair_, nullptr);
    mvwadd_wch(stdscr, y - 1, x - 1, &cc);
}

void CursesBackend::newline()
{
    if (y_ < h_) {
        y_++;
        return;
    }
    if (!active_)
        return;
    scrollok(stdscr, TRUE);
    wscrl(stdscr, 1);
    scrollok(stdscr, FALSE);
}

void CursesBackend::put_glyph(const TextGlyph &g)
{
    if (g.cells == 2 && x_ == w_) {
        // No room for both halves at the right edge: the character goes on
        // to the next row, a space in its place.
        static const wchar_t space[] = {L' ', 0};
        set_cell(x_, y_, space);
        x_ = 1;
        newline();
    }
    wchar_t wc[TEXT_GLYPH_MARKS + 2];
    wc[0] = wchar_t(g.is_byte ? cp437_glyph((unsigned char)g.base) : g.base);
    int n = 1;
    for (int i = 0; i < g.nmarks && n < CCHARW_MAX; i++)
        wc[n++] = wchar_t(g.marks[i]);
    wc[n] = 0;
    set_cell(x_, y_, wc);
    x_ += g.cells;
    if (x_ > w_) {
        x_ = 1;
        newline();
    }
}

void CursesBackend::write(const char *text, int len)
{
    for_each_glyph(
        text, len, [this] { x_ = 1; }, [this] { newline(); },
        [this](const char *, const TextGlyph &g) { put_glyph(g); });
}

void CursesBackend::fill(int x, int y, int count)
{
    for (int i = 0; i < count; i++)
        set_cell(x + i, y, L" ");
}

void CursesBackend::clear_eol()
{
    if (x_ <= w_)
        fill(x_, y_, w_ - x_ + 1);
}

void CursesBackend::clear()
{
    for (int y = 1; y <= h_; y++)
        fill(1, y, w_);
}

void CursesBackend::cursor(int visible)
{
    cursor_ = visible;
    if (!active_)
        return;
    if (visible) {
        if (curs_set(2) == ERR)
            curs_set(1);
    } else {
        curs_set(0);
    }
}

void CursesBackend::bell()
{
    if (active_)
        beep();
}

void CursesBackend::flush()
{
    if (!active_)
        return;
    int x = x_ < 1 ? 1 : x_ > w_ ? w_ : x_;
    int y = y_ < 1 ? 1 : y_ > h_ ? h_ : y_;
    wmove(stdscr, y - 1, x - 1);
    wrefresh(stdscr);
}

int CursesBackend::key_waiting()
{
    if (!active_)
        return 0;
    flush();
    if (decoder_.pending())
        return 1;
    wtimeout(stdscr, 0);
    int c = wgetch(stdscr);
    if (c == ERR)
        return 0;
    ungetch(c);
    return 1;
}

int CursesBackend::read_key()
{
    if (!active_)
        return KC_ESC;
    flush();
    return decoder_.read_key();
}

// The terminal is polled together with fd; keys the terminal library or the
// decoder already holds are found first, since poll cannot see them.
ConWait CursesBackend::wait(int fd, int timeout_ms)
{
    if (!active_ || key_waiting())
        return ConWait::key;
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    int left = timeout_ms;
    struct pollfd p[2] = {{tty_fd_, POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
        int n = poll(p, fd >= 0 ? 2 : 1, left);
        if (n == 0)
            return ConWait::timeout;
        // A hung-up terminal or a failed poll is left to the key read, which
        // knows what to make of it.
        if (n < 0 && errno != EINTR)
            return ConWait::key;
        if (n > 0)
            return p[0].revents ? ConWait::key : ConWait::ready;
        if (con_interrupt_hook())
            con_interrupt_hook()();
        // A new terminal size is a key the library makes when the signal
        // that tells of it has interrupted the wait.
        if (key_waiting())
            return ConWait::key;
        if (timeout_ms >= 0) {
            auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = rest > 0 ? int(rest) : 0;
        }
    }
}

struct CursesKey {
    int curses;
    int code;
};

const CursesKey curses_keys[] = {
    {KEY_UP, KC_UP},         {KEY_DOWN, KC_DOWN},       {KEY_LEFT, KC_LEFT},
    {KEY_RIGHT, KC_RIGHT},   {KEY_HOME, KC_HOME},       {KEY_END, KC_END},
    {KEY_FIND, KC_HOME},     {KEY_SELECT, KC_END},      {KEY_A1, KC_HOME},
    {KEY_C1, KC_END},        {KEY_PPAGE, KC_PGUP},      {KEY_NPAGE, KC_PGDN},
    {KEY_A3, KC_PGUP},       {KEY_C3, KC_PGDN},         {KEY_IC, KC_INS},
    {KEY_DC, KC_DEL},        {KEY_BACKSPACE, KC_BACKSPACE},
    {KEY_ENTER, KC_ENTER},   {KEY_BTAB, KC_SHIFT_TAB},  {KEY_SLEFT, KC_LEFT},
    {KEY_SRIGHT, KC_RIGHT},  {KEY_SHOME, KC_HOME},      {KEY_SEND, KC_END},
    {KEY_SR, KC_UP},         {KEY_SF, KC_DOWN},         {KEY_SIC, KC_INS},
    {KEY_SDC, KC_DEL},       {KEY_SNEXT, KC_PGDN},      {KEY_SPREVIOUS, KC_PGUP},
    {KEY_B2, 0},
};

struct ExtendedName {
    const char *prefix;
    int key;
};

// ncurses names the modified cursor keys it learns from terminfo ("kLFT5"
// is Ctrl+Left); the digit is the xterm modifier.
const ExtendedName extended_names[] = {
    {"kUP", KC_UP},   {"kDN", KC_DOWN}, {"kLFT", KC_LEFT}, {"kRIT", KC_RIGHT},
    {"kHOM", KC_HOME}, {"kEND", KC_END}, {"kPRV", KC_PGUP}, {"kNXT", KC_PGDN},
    {"kIC", KC_INS},  {"kDC", KC_DEL},
};

// An event the terminal library reports itself (a mouse of the Linux
// console's mouse server); 0 for one no screen acts on. The terminals'
// reports never come this way: they reach the key decoder as bytes.
int curses_mouse_key()
{
    struct Press {
        mmask_t mask;
        MouseKind kind;
    };
    static const Press presses[] = {
        {BUTTON1_PRESSED, MOUSE_LEFT},     {BUTTON2_PRESSED, MOUSE_MIDDLE},
        {BUTTON3_PRESSED, MOUSE_RIGHT},    {BUTTON4_PRESSED, MOUSE_WHEEL_UP},
        {BUTTON5_PRESSED, MOUSE_WHEEL_DOWN},
    };
    MEVENT ev;
    if (getmouse(&ev) != OK)
        return 0;
    for (const Press &p : presses)
        if (ev.bstate & p.mask)
            return mouse_key(p.kind, ev.x + 1, ev.y + 1);
    return 0;
}

int CursesBackend::map_curses_key(int c)
{
    if (c == KEY_MOUSE)
        return curses_mouse_key();
    if (c == KEY_RESIZE) {
        take_size();
        return KC_RESIZE;
    }
    if (c >= KEY_F(1) && c <= KEY_F(60)) {
        // xterm numbering: F13.. are Shift+F1.., F25.. Ctrl, F37.. Ctrl+Shift,
        // F49.. Alt.
        int n = c - KEY_F(0) - 1;
        static const int mods[5] = {1, 2, 5, 6, 3};
        return fkey_code(n % 12 + 1, mods[n / 12]);
    }
    for (const CursesKey &k : curses_keys)
        if (k.curses == c)
            return k.code;
    const char *name = keyname(c);
    if (!name)
        return 0;
    for (const ExtendedName &e : extended_names) {
        size_t n = std::strlen(e.prefix);
        if (std::strncmp(name, e.prefix, n) == 0 && name[n] >= '2' && name[n] <= '8'
            && name[n + 1] == 0)
            return nav_code(e.key, name[n] - '0');
    }
    return 0;
}

int CursesSource::next(int wait_ms)
{
    for (;;) {
        wtimeout(stdscr, wait_ms);
        errno = 0;
        int c = wgetch(stdscr);
        if (c == ERR) {
            if (wait_ms >= 0)
                return -1;
            // A blocking read ends without a key only when a signal
            // interrupted it, or when the terminal is gone (end of input,
            // I/O error): every further read would end the same way at
            // once, so that is taken as the hangup it is.
            if (errno != EINTR)
                std::raise(SIGHUP);
            // The application may want to act on the signal; otherwise
            // wait on.
            if (con_interrupt_hook())
                con_interrupt_hook()();
            continue;
        }
        if (c < 256)
            return c;
        int key = g_curses.map_curses_key(c);
        if (key != 0)
            return key;
        if (wait_ms >= 0)
            return -1;
    }
}

} // namespace

ConsoleBackend *curses_backend()
{
    return &g_curses;
}
