// The text console: cells with colour attributes, the cursor, clearing, the
// bell and key reading with one integer code per key. Everything that draws
// or reads keys goes through these operations; a backend (ncurses for the
// terminal, a grid in memory for tests) does the platform work below them.
#pragma once

// ---- colours: attribute = fg + 16 * bg --------------------------------------
constexpr int CLR_BLACK = 0;
constexpr int CLR_BLUE = 1;
constexpr int CLR_GREEN = 2;
constexpr int CLR_CYAN = 3;
constexpr int CLR_RED = 4;
constexpr int CLR_MAGENTA = 5;
constexpr int CLR_BROWN = 6;
constexpr int CLR_WHITE = 7;
constexpr int CLR_DARKGREY = 8;
constexpr int CLR_LIGHTBLUE = 9;
constexpr int CLR_LIGHTGREEN = 10;
constexpr int CLR_LIGHTCYAN = 11;
constexpr int CLR_LIGHTRED = 12;
constexpr int CLR_LIGHTMAGENTA = 13;
constexpr int CLR_YELLOW = 14;
constexpr int CLR_BRIGHTWHITE = 15;
// Light grey on black: what a console starts in and what a command run
// from the program gets the screen cleared to.
constexpr int PLAIN_ATTR = CLR_WHITE + 16 * CLR_BLACK;

// ---- key codes ----------------------------------------------------------------
// Ordinary keys are their byte as a signed char (0xE4 arrives as -28); keys
// that a PC keyboard reports as extended are 1000 + scan code.
constexpr int KC_EXTENDED = 1000;

constexpr int KC_CTRL_A = 1, KC_CTRL_B = 2, KC_CTRL_C = 3, KC_CTRL_D = 4,
              KC_CTRL_E = 5, KC_CTRL_F = 6, KC_CTRL_G = 7, KC_CTRL_H = 8,
              KC_CTRL_I = 9, KC_CTRL_J = 10, KC_CTRL_K = 11, KC_CTRL_L = 12,
              KC_CTRL_M = 13, KC_CTRL_N = 14, KC_CTRL_O = 15, KC_CTRL_P = 16,
              KC_CTRL_Q = 17, KC_CTRL_R = 18, KC_CTRL_S = 19, KC_CTRL_T = 20,
              KC_CTRL_U = 21, KC_CTRL_V = 22, KC_CTRL_W = 23, KC_CTRL_X = 24,
              KC_CTRL_Y = 25, KC_CTRL_Z = 26;
constexpr int KC_BACKSPACE = 8;
constexpr int KC_TAB = 9;
constexpr int KC_ENTER = 13;
constexpr int KC_ESC = 27;
constexpr int KC_SPACE = 32;

// The key code of a typed byte: bytes above 127 (UTF-8 parts, code page
// characters) arrive as -128 .. -1, the values a signed char gives them.
constexpr int key_of_byte(unsigned char c)
{
    return c < 128 ? c : c - 256;
}

constexpr int KC_F1 = 1059, KC_F2 = 1060, KC_F3 = 1061, KC_F4 = 1062,
              KC_F5 = 1063, KC_F6 = 1064, KC_F7 = 1065, KC_F8 = 1066,
              KC_F9 = 1067, KC_F10 = 1068;
constexpr int KC_SHIFT_F1 = 1084, KC_SHIFT_F2 = 1085, KC_SHIFT_F3 = 1086,
              KC_SHIFT_F4 = 1087, KC_SHIFT_F5 = 1088, KC_SHIFT_F6 = 1089,
              KC_SHIFT_F7 = 1090, KC_SHIFT_F8 = 1091, KC_SHIFT_F9 = 1092,
              KC_SHIFT_F10 = 1093;
constexpr int KC_CTRL_F1 = 1094, KC_CTRL_F2 = 1095, KC_CTRL_F3 = 1096,
              KC_CTRL_F4 = 1097, KC_CTRL_F5 = 1098, KC_CTRL_F6 = 1099,
              KC_CTRL_F7 = 1100, KC_CTRL_F8 = 1101, KC_CTRL_F9 = 1102,
              KC_CTRL_F10 = 1103;
constexpr int KC_ALT_F1 = 1104, KC_ALT_F2 = 1105, KC_ALT_F3 = 1106,
              KC_ALT_F4 = 1107, KC_ALT_F5 = 1108, KC_ALT_F6 = 1109,
              KC_ALT_F7 = 1110, KC_ALT_F8 = 1111, KC_ALT_F9 = 1112,
              KC_ALT_F10 = 1113;

constexpr int KC_HOME = 1071, KC_UP = 1072, KC_PGUP = 1073, KC_LEFT = 1075,
              KC_RIGHT = 1077, KC_END = 1079, KC_DOWN = 1080, KC_PGDN = 1081,
              KC_INS = 1082, KC_DEL = 1083;

constexpr int KC_ALT_1 = 1120, KC_ALT_2 = 1121, KC_ALT_3 = 1122, KC_ALT_4 = 1123,
              KC_ALT_5 = 1124, KC_ALT_6 = 1125, KC_ALT_7 = 1126, KC_ALT_8 = 1127,
              KC_ALT_9 = 1128, KC_ALT_0 = 1129;
constexpr int KC_ALT_MINUS = 1130, KC_ALT_EQUALS = 1131;

// Alt+letter: 1000 + the letter key's scan code, so the codes follow the
// keyboard rows.
constexpr int KC_ALT_Q = 1016, KC_ALT_W = 1017, KC_ALT_E = 1018, KC_ALT_R = 1019,
              KC_ALT_T = 1020, KC_ALT_Y = 1021, KC_ALT_U = 1022, KC_ALT_I = 1023,
              KC_ALT_O = 1024, KC_ALT_P = 1025;
constexpr int KC_ALT_A = 1030, KC_ALT_S = 1031, KC_ALT_D = 1032, KC_ALT_F = 1033,
              KC_ALT_G = 1034, KC_ALT_H = 1035, KC_ALT_J = 1036, KC_ALT_K = 1037,
              KC_ALT_L = 1038;
constexpr int KC_ALT_Z = 1044, KC_ALT_X = 1045, KC_ALT_C = 1046, KC_ALT_V = 1047,
              KC_ALT_B = 1048, KC_ALT_N = 1049, KC_ALT_M = 1050;

// Keys a terminal reports beyond the ones every key map knows. They keep the
// PC scan codes so that a future map can name them; nothing binds them yet.
constexpr int KC_CTRL_SPACE = 1003; // Ctrl+@ / Ctrl+Space, a zero byte
constexpr int KC_SHIFT_TAB = 1015;
constexpr int KC_CTRL_LEFT = 1115, KC_CTRL_RIGHT = 1116, KC_CTRL_END = 1117,
              KC_CTRL_PGDN = 1118, KC_CTRL_HOME = 1119, KC_CTRL_PGUP = 1132;
constexpr int KC_F11 = 1133, KC_F12 = 1134, KC_SHIFT_F11 = 1135,
              KC_SHIFT_F12 = 1136, KC_CTRL_F11 = 1137, KC_CTRL_F12 = 1138,
              KC_ALT_F11 = 1139, KC_ALT_F12 = 1140;
constexpr int KC_CTRL_UP = 1141, KC_CTRL_DOWN = 1145, KC_CTRL_INS = 1146,
              KC_CTRL_DEL = 1147;

// The terminal changed its size: con_max_x/con_max_y already give the new
// size and the caller redraws what it shows (as for Ctrl+L).
constexpr int KC_RESIZE = 1900;

// ---- the mouse ------------------------------------------------------------------
// A mouse report is a key as well: KC_MOUSE with the kind of the event and
// its cell packed into the bits below it, so that it travels through the
// key queues, the type-ahead and the key tables like any other key, and is
// never taken for a character or a named key.
enum MouseKind {
    MOUSE_LEFT = 0,
    MOUSE_MIDDLE = 1,
    MOUSE_RIGHT = 2,
    // A left press on the row of the left press before it, within
    // MOUSE_DOUBLE_MS: the console makes it so, the back ends never do.
    MOUSE_DOUBLE = 3,
    MOUSE_WHEEL_UP = 4,
    MOUSE_WHEEL_DOWN = 5,
};

constexpr int KC_MOUSE = 1 << 30;
constexpr int KC_MOUSE_LAST = 0x7FFFFFFF;
constexpr int MOUSE_DOUBLE_MS = 400;
// The lines a notch of the wheel moves a list or a text.
constexpr int MOUSE_WHEEL_ROWS = 3;
// Cells beyond this column or row are reported at it.
constexpr int MOUSE_MAX_CELL = (1 << 13) - 1;

struct MouseEvent {
    MouseKind kind;
    int x, y; // 1-based, as con_goto takes them
};

constexpr int mouse_key(MouseKind kind, int x, int y)
{
    auto cell = [](int n) { return n < 1 ? 1 : n > MOUSE_MAX_CELL ? MOUSE_MAX_CELL : n; };
    return KC_MOUSE | (int(kind) << 26) | (cell(y) << 13) | cell(x);
}

// The first and the last key code of one kind of event, whatever its cell:
// a row of a key table.
constexpr int mouse_first(MouseKind kind)
{
    return KC_MOUSE | (int(kind) << 26);
}

constexpr int mouse_last(MouseKind kind)
{
    return mouse_first(kind) | ((1 << 26) - 1);
}

constexpr bool is_mouse_key(int key)
{
    return key >= KC_MOUSE;
}

constexpr MouseEvent mouse_event(int key)
{
    return {MouseKind((key >> 26) & 15), key & MOUSE_MAX_CELL, (key >> 13) & MOUSE_MAX_CELL};
}

// ---- character classes --------------------------------------------------------
// A membership map over the 256 byte values kept as printable text: "*" for a
// member, "-" otherwise, then a zero byte.
struct CharClass {
    char map[257];

    CharClass() { clear(); }
    void clear();
    void add(const char *text);
    void add_range(int from, int to); // inclusive, either order
    bool contains(int key) const;     // negative or >= 256: never a member
    const char *c_text() const { return map; }
};

// ---- the console ----------------------------------------------------------------
void con_open();
void con_close();
// Gives the terminal back to the shell; with cleared, its screen is cleared
// and the cursor put at the top left first, so that a command starts on an
// empty screen rather than below what the terminal showed before.
void con_pause(bool cleared = false);
void con_resume();

int con_max_x();
int con_max_y();
int con_where_x();
int con_where_y();
void con_goto(int x, int y);

void con_set_fg(int c);
void con_set_bg(int c);
void con_set_attr(int a);
int con_attr();
int con_fg();
int con_bg();

// Writes at the cursor in the current attribute; a newline starts the next
// line at column 1. Output is never wrapped or cut here: callers fit it.
void con_put(const char *text);
void con_put_attr(const char *text, int a);
void con_put_at(int x, int y, const char *text);
void con_put_at(int x, int y, const char *text, int a);

// a = -1: in the current attribute; otherwise in a, without changing it.
void con_clear_eol(int a = -1);
void con_clear(int a = -1);

void con_cursor_hide();
void con_cursor_show();
void con_bell();
int con_key_waiting();
int con_read_key();

// What a wait for input ended on.
enum class ConWait { timeout, key, ready };
// Waits until a key can be read (a kept key counts), the descriptor fd is
// ready to read (fd < 0: keys only) or timeout_ms have passed (< 0: no
// limit). The screen is brought up to date first, as for a key read; a key
// wins over a ready descriptor. A signal that interrupts the wait goes to
// the interrupt hook, as during con_read_key.
ConWait con_wait(int fd, int timeout_ms);

// Type-ahead: a key a long operation read while it looked for Escape is kept
// here and handed out by con_read_key before any new key, in the order typed.
void con_keep_key(int key);
// The next key from the keyboard itself, past the kept keys; -1 when none
// is waiting. For the break check of a long operation.
int con_poll_key();
// While held (nested counts), con_read_key and con_key_waiting pass the
// kept keys by: a question asked in the middle of an operation reads the
// answer typed for it, not a key typed earlier for the main loop.
void con_hold_kept_keys(bool hold);

// Mouse reports on or off (off until asked for): while on, the terminal
// reports clicks and the wheel instead of selecting text with them.
void con_mouse(bool on);
// The press just read ended what it was for (a menu chose by it): the
// second press of a double click on it is dropped, rather than reaching
// what lies beneath.
void con_mouse_press_used();
// The clock, in milliseconds, that tells a double click from two clicks;
// nullptr: the steady clock of the system. For tests.
using ConClock = long long (*)();
void con_set_mouse_clock(ConClock clock);

// Gives the terminal back (leaves the full-screen mode) without touching the
// console state; safe to call at any time, more than once, and from the
// application's signal teardown before it prints its message.
void con_restore_terminal();

// Called when a signal interrupts the wait for a key, so that the
// application can act on a signal it recorded (the key wait is a safe
// point). The wait goes on when the hook returns.
using ConInterruptHook = void (*)();
void con_set_interrupt_hook(ConInterruptHook hook);
ConInterruptHook con_interrupt_hook();

// ---- backends -------------------------------------------------------------------
// The platform work below the con_* operations. Coordinates are 1-based.
class ConsoleBackend {
public:
    virtual ~ConsoleBackend() = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual void pause(bool cleared) = 0;
    virtual void resume() = 0;
    virtual int width() = 0;
    virtual int height() = 0;
    virtual int start_attr() = 0;
    virtual void set_attr(int a) = 0;
    virtual void move(int x, int y) = 0;
    virtual int where_x() = 0;
    virtual int where_y() = 0;
    // Writes bytes at the cursor: "\r" goes to column 1, "\n" one row down,
    // output wraps at the right edge and scrolls at the bottom.
    virtual void write(const char *text, int len) = 0;
    virtual void clear_eol() = 0;
    virtual void clear() = 0;
    virtual void cursor(int visible) = 0;
    virtual void bell() = 0;
    virtual int key_waiting() = 0;
    virtual int read_key() = 0;
    virtual ConWait wait(int fd, int timeout_ms) = 0;
    virtual void restore_terminal() = 0;
    // Mouse reports on or off; a back end without a mouse ignores it.
    virtual void mouse(bool on) { (void)on; }
};

// The backend con_open starts; tests choose the memory backend before
// con_open (console_memory.h), the program gets the terminal one.
void con_set_backend(ConsoleBackend *backend);
ConsoleBackend *con_backend();
// The terminal (ncurses) backend, which con_open uses unless another one was
// chosen; console_curses.cpp holds it.
ConsoleBackend *curses_backend();
