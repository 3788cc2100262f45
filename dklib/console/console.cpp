#include "console.h"
#include "regexp.h"

#include <chrono>
#include <cstring>
#include <deque>

// ---- CharClass ------------------------------------------------------------------

void CharClass::clear()
{
    std::memset(map, '-', 256);
    map[256] = 0;
}

void CharClass::add(const char *text)
{
    if (!text)
        return;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        map[*p] = '*';
}

void CharClass::add_range(int from, int to)
{
    if (from > to) {
        int t = from;
        from = to;
        to = t;
    }
    if (from < 0)
        from = 0;
    if (to > 255)
        to = 255;
    for (int c = from; c <= to; c++)
        map[c] = '*';
}

bool CharClass::contains(int key) const
{
    return key >= 0 && key < 256 && map[key] == '*';
}

// ---- console state ----------------------------------------------------------------

namespace {

ConsoleBackend *g_backend = nullptr;
bool g_open = false;
int g_start_attr = PLAIN_ATTR;
int g_fg = 0;
int g_bg = 0;
int g_attr = 0;
ConInterruptHook g_interrupt_hook = nullptr;

ConsoleBackend &backend()
{
    if (!g_backend)
        g_backend = curses_backend();
    return *g_backend;
}

// While the console owns the terminal, a pattern error written past it would
// land outside what the screen library knows of and garble the next redraw.
void put_regex_error(const char *text)
{
    con_put(text);
}

} // namespace

void con_set_backend(ConsoleBackend *b)
{
    g_backend = b;
}

ConsoleBackend *con_backend()
{
    return g_backend;
}

// Keys kept from a long operation for the key loop (con_keep_key).
namespace {

std::deque<int> kept_keys;
int kept_held = 0;

bool kept_ready()
{
    return !kept_keys.empty() && kept_held == 0;
}

} // namespace

void con_open()
{
    kept_keys.clear();
    kept_held = 0;
    backend().open();
    g_start_attr = backend().start_attr();
    g_fg = g_bg = g_attr = 0;
    g_open = true;
    regex_set_error_hook(put_regex_error);
}

void con_close()
{
    if (!g_open)
        return;
    backend().set_attr(g_start_attr);
    backend().close();
    g_open = false;
    kept_keys.clear();
    regex_set_error_hook(nullptr);
}

// A paused console has given the terminal back to the shell, so errors go to
// standard output again until it resumes.
void con_pause(bool cleared)
{
    backend().pause(cleared);
    regex_set_error_hook(nullptr);
}

void con_resume()
{
    backend().resume();
    if (g_open)
        regex_set_error_hook(put_regex_error);
}

void con_set_interrupt_hook(ConInterruptHook hook)
{
    g_interrupt_hook = hook;
}

ConInterruptHook con_interrupt_hook()
{
    return g_interrupt_hook;
}

void con_restore_terminal()
{
    if (g_backend)
        g_backend->restore_terminal();
}

int con_max_x()
{
    return backend().width();
}

int con_max_y()
{
    return backend().height();
}

int con_where_x()
{
    return backend().where_x();
}

int con_where_y()
{
    return backend().where_y();
}

void con_goto(int x, int y)
{
    backend().move(x, y);
}

void con_set_fg(int c)
{
    g_fg = c;
    g_attr = g_bg * 16 + g_fg;
    backend().set_attr(g_attr);
}

void con_set_bg(int c)
{
    g_bg = c;
    g_attr = g_bg * 16 + g_fg;
    backend().set_attr(g_attr);
}

void con_set_attr(int a)
{
    g_attr = a;
    g_bg = a / 16;
    g_fg = a - g_bg * 16;
    backend().set_attr(g_attr);
}

int con_attr()
{
    return g_attr;
}

int con_fg()
{
    return g_fg;
}

int con_bg()
{
    return g_bg;
}

void con_put(const char *text)
{
    if (!text)
        return;
    // Every newline becomes carriage return + newline, so that a newline
    // starts the next line at column 1. Runs between newlines go out whole.
    const char *p = text;
    while (*p) {
        const char *nl = std::strchr(p, '\n');
        if (!nl) {
            backend().write(p, int(std::strlen(p)));
            return;
        }
        if (nl > p)
            backend().write(p, int(nl - p));
        backend().write("\r\n", 2);
        p = nl + 1;
    }
}

void con_put_attr(const char *text, int a)
{
    int saved = g_attr;
    con_set_attr(a);
    con_put(text);
    con_set_attr(saved);
}

void con_put_at(int x, int y, const char *text)
{
    con_put_at(x, y, text, g_attr);
}

void con_put_at(int x, int y, const char *text, int a)
{
    int saved = g_attr;
    con_set_attr(a);
    con_goto(x, y);
    con_put(text);
    con_set_attr(saved);
}

void con_clear_eol(int a)
{
    if (a == -1) {
        backend().clear_eol();
        return;
    }
    backend().set_attr(a);
    backend().clear_eol();
    backend().set_attr(g_attr);
}

void con_clear(int a)
{
    if (a != -1)
        backend().set_attr(a);
    backend().clear();
    if (a != -1)
        backend().set_attr(g_attr);
    backend().move(1, 1);
}

void con_cursor_hide()
{
    backend().cursor(0);
}

void con_cursor_show()
{
    backend().cursor(1);
}

void con_bell()
{
    backend().bell();
}

// ---- the mouse ------------------------------------------------------------------

namespace {

ConClock mouse_clock = nullptr;

long long clock_ms()
{
    if (mouse_clock)
        return mouse_clock();
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

// The left press a second one may make a double click of.
struct LastClick {
    bool held = false;
    long long at = 0;
    int y = 0;
    bool used = false; // its screen ended on it
};
LastClick last_click;

// Any other key between two presses keeps them from being a double click,
// and so does a third press: it starts the next pair. 0: the press is
// dropped.
int with_double_click(int key)
{
    if (!is_mouse_key(key) || mouse_event(key).kind != MOUSE_LEFT) {
        last_click.held = false;
        return key;
    }
    MouseEvent e = mouse_event(key);
    long long now = clock_ms();
    bool twice = last_click.held && last_click.y == e.y && now - last_click.at <= MOUSE_DOUBLE_MS;
    bool drop = twice && last_click.used;
    last_click = {!twice, now, e.y, false};
    if (drop)
        return 0;
    return twice ? mouse_key(MOUSE_DOUBLE, e.x, e.y) : key;
}

int backend_key()
{
    for (;;)
        if (int key = with_double_click(backend().read_key()); key != 0)
            return key;
}

} // namespace

void con_mouse_press_used()
{
    last_click.used = last_click.held;
}

void con_mouse(bool on)
{
    backend().mouse(on);
}

void con_set_mouse_clock(ConClock clock)
{
    mouse_clock = clock;
    last_click = {};
}

int con_key_waiting()
{
    return kept_ready() ? 1 : backend().key_waiting();
}

int con_read_key()
{
    if (!kept_ready())
        return backend_key();
    int key = kept_keys.front();
    kept_keys.pop_front();
    return key;
}

ConWait con_wait(int fd, int timeout_ms)
{
    return kept_ready() ? ConWait::key : backend().wait(fd, timeout_ms);
}

void con_keep_key(int key)
{
    kept_keys.push_back(key);
}

int con_poll_key()
{
    while (backend().key_waiting())
        if (int key = with_double_click(backend().read_key()); key != 0)
            return key;
    return -1;
}

void con_hold_kept_keys(bool hold)
{
    kept_held += hold ? 1 : -1;
}
