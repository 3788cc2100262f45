// End-to-end harness: runs a program in a window of a private tmux server,
// sends it keys and reads the screen back.
//
//   Tmux t(ZEL_BINARY);                       // 80x25, TERM=xterm-256color
//   ASSERT_TRUE(t.ok()) << t.error();
//   t.send_keys("Escape x");                 // Alt+X
//   EXPECT_TRUE(t.wait_for("DONE", 5000)) << t.capture();
//
// Every instance gets its own server (tmux -L <unique>), a temporary
// directory with a fresh HOME (dir()/home) and working directory
// (dir()/work); the destructor kills the server and removes the directory.
#pragma once

#include "fixture.h"

#include <string>
#include <utility>
#include <vector>

struct TmuxOptions {
    int width = 80;
    int height = 25;
    std::string term = "xterm-256color";
    // Extra environment of the program, NAME=value.
    std::vector<std::string> env;
};

class Tmux {
public:
    explicit Tmux(const std::string &command, const TmuxOptions &options = TmuxOptions());
    ~Tmux();
    Tmux(const Tmux &) = delete;
    Tmux &operator=(const Tmux &) = delete;

    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }
    const std::string &dir() const { return dir_.path(); }
    std::string home() const { return dir() + "/home"; }
    std::string work() const { return dir() + "/work"; }

    // Key names and literal words separated by spaces, as tmux send-keys
    // takes them ("Escape x" is Alt+X, "C-a", "F1", "S-F1", "Enter"). All of
    // them reach the program in one write.
    void send_keys(const std::string &keys);
    // Literal text, byte for byte.
    void send_text(const std::string &text);
    // Raw bytes given as hexadecimal ("e4", "1b 5b 41").
    void send_hex(const std::string &hex);
    void resize(int width, int height);
    // A mouse event as a terminal reports it in the extended (SGR) form,
    // on a 1-based cell: a button (0 left, 2 right) pressed and released,
    // or a notch of the wheel (64 up, 65 down).
    void send_mouse(int button, int x, int y);
    // The value of a tmux format for the pane ("#{mouse_sgr_flag}").
    std::string pane_format(const std::string &format);

    // The screen as text (one line per row), or with colour escapes.
    std::string capture(bool colours = false);
    // The screen together with the lines scrolled off its top. After the
    // program ends tmux adds its "Pane is dead" line at the bottom, which
    // can push the program's last lines into this history.
    std::string capture_history();
    // Polls the screen until it contains text; false after timeout_ms.
    // With history, the scrolled-off lines count too.
    bool wait_for(const std::string &text, int timeout_ms = 5000, bool history = false);
    // Waits for the program to end; its exit status, or -1 on timeout.
    int wait_exit(int timeout_ms = 5000);

    // Runs "tmux -L <socket> args..." and returns its standard output.
    std::string tmux(const std::vector<std::string> &args, int *status = nullptr);

    // Reads a whole file (empty when it does not exist).
    static std::string read_file(const std::string &path);
    static void sleep_ms(int ms);

private:
    ScratchDir dir_{"zel-e2e-"};
    std::string socket_;
    std::string error_;
};

// True when tmux is installed; the e2e tests fail with a clear message
// otherwise (scripts/test installs it).
bool tmux_available();
#define REQUIRE_TMUX()                                                          \
    do {                                                                        \
        if (!tmux_available())                                                  \
            FAIL() << "tmux is not installed: run scripts/test, which installs " \
                      "the test dependencies";                                  \
    } while (0)
