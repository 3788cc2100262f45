// Opens the console and reports the code of every key it reads: on screen
// ("key: <code>") and, one code per line, in the file named by the first
// argument or by KEYECHO_OUT. A resize is reported as "<code> <w>x<h>".
// Ctrl+X followed by Ctrl+C ends it with status 0; Ctrl+X followed by
// Ctrl+A fails an assertion (the terminal must be restored before its
// message appears). With KEYECHO_MOUSE set the mouse is on, and a mouse key
// is reported as "mouse <kind> <x> <y>".
#include "console.h"
#include "fatal.h"

#include <cstdio>
#include <cstdlib>

namespace {

void show(int row, const char *text)
{
    con_put_at(1, row, text, 0x07);
    con_clear_eol(-1);
}

} // namespace

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : std::getenv("KEYECHO_OUT");
    FILE *out = path ? std::fopen(path, "w") : nullptr;
    if (path && !out) {
        std::perror(path);
        return 2;
    }
    con_open();
    if (std::getenv("KEYECHO_MOUSE"))
        con_mouse(true);
    con_set_attr(0x07);
    con_clear(-1);
    con_put_at(1, 3, "BLUE", 0x1F);
    show(1, "keyecho ready");
    int count = 0, previous = 0;
    for (;;) {
        int key = con_read_key();
        char line[64];
        MouseEvent m = mouse_event(key);
        if (key == KC_RESIZE)
            std::snprintf(line, sizeof line, "%d %dx%d", key, con_max_x(), con_max_y());
        else if (is_mouse_key(key))
            std::snprintf(line, sizeof line, "mouse %d %d %d", int(m.kind), m.x, m.y);
        else
            std::snprintf(line, sizeof line, "%d", key);
        if (out) {
            std::fprintf(out, "%s\n", line);
            std::fflush(out);
        }
        char shown[96];
        std::snprintf(shown, sizeof shown, "key %d: %s", ++count, line);
        show(2, shown);
        if (previous == KC_CTRL_X && key == KC_CTRL_C)
            break;
        DK_ASSERT_TEXT(!(previous == KC_CTRL_X && key == KC_CTRL_A), "keyecho stop");
        previous = key;
    }
    con_close();
    if (out)
        std::fclose(out);
    return 0;
}
