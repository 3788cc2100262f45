/*
 * Drives one tmux session by running the tmux client as a child process for each request. The
 * constructor starts the server and the session with the command wrapped in a shell line; sending,
 * resizing and capturing then go through tmux(), which adds the private socket and hands over to
 * run_argv. The two waits poll: wait_for looks at the captured screen, wait_exit at a status file
 * that the wrapping shell writes when the command ends.
 */
#include "tmux.h"

#include "fixture.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char *const session = "e2e";

// Runs argv without a shell; returns the exit status and the standard
// output in out. Standard error goes to err when given.
int run_argv(const std::vector<std::string> &argv, std::string &out, std::string *err = nullptr)
{
    int pout[2], perr[2];
    if (pipe(pout) != 0 || pipe(perr) != 0)
        return -1;
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        dup2(pout[1], 1);
        dup2(perr[1], 2);
        close(pout[0]);
        close(pout[1]);
        close(perr[0]);
        close(perr[1]);
        // A test run inside tmux must not talk to the user's server.
        unsetenv("TMUX");
        std::vector<char *> args;
        // The pointers borrow the strings of argv, which stay alive until execvp replaces the
        // process.
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process; 127 is also the shell's status for a command that is not found.
        _exit(127);
    }
    // The parent has to give up its write ends, or the reads below would never see end of file
    // once the child is gone.
    close(pout[1]);
    close(perr[1]);
    // tmux writes little to standard error, so it is read after the output.
    std::string e;
    char buf[4096];
    bool open_out = true, open_err = true;
    while (open_out || open_err) {
        if (open_out) {
            // End of file or a real error moves the loop on to standard error; after EINTR the
            // flag stays set and the read is tried again.
            ssize_t n = read(pout[0], buf, sizeof buf);
            if (n > 0)
                out.append(buf, size_t(n));
            else if (n == 0 || errno != EINTR)
                open_out = false;
        } else {
            ssize_t n = read(perr[0], buf, sizeof buf);
            if (n > 0)
                e.append(buf, size_t(n));
            else if (n == 0 || errno != EINTR)
                open_err = false;
        }
    }
    close(pout[0]);
    close(perr[0]);
    if (err)
        *err = e;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gets the shell's form of status: signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string shell_quote(const std::string &s)
{
    // Inside single quotes the shell leaves everything but the quote itself alone, so a quote
    // closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

std::vector<std::string> split_words(const std::string &s)
{
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

} // namespace

bool tmux_available()
{
    // Asking for the version needs no server. Without tmux the child's execvp fails and the status
    // is 127, so the result is false.
    std::string out;
    return run_argv({"tmux", "-V"}, out) == 0;
}

std::string Tmux::read_file(const std::string &path)
{
    // The :: picks the free function from fixture.h; without it the method would call itself.
    return ::read_file(path);
}

void Tmux::sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Tmux::Tmux(const std::string &command, const TmuxOptions &o)
{
    if (!tmux_available()) {
        error_ = "tmux is not installed: run scripts/test, which installs the test dependencies";
        return;
    }
    if (!dir_.made()) {
        error_ = "the temporary directory could not be made";
        return;
    }
    // The scratch directory's own name serves as the socket name. It is set only after both checks
    // above, so an empty socket_ tells the destructor that there is no server to kill.
    socket_ = std::filesystem::path(dir()).filename().string();
    std::filesystem::create_directory(home());
    std::filesystem::create_directory(work());

    // The program runs under sh; its exit status is kept in a file, and the
    // pane stays so that the last screen can still be read.
    std::string script = "cd " + shell_quote(work()) + " && " + command
                       + "; echo $? > " + shell_quote(dir() + "/exit-status");
    // One client call carries all the commands, separated by the lone ";" arguments, so the
    // options are in force before new-session makes the pane; a command that ends at once still
    // leaves its screen. /dev/null as the configuration keeps the user's settings out.
    std::vector<std::string> args = {
        "-f", "/dev/null", "start-server", ";",
        "set-option", "-g", "default-terminal", o.term, ";",
        "set-option", "-g", "remain-on-exit", "on", ";",
        "set-option", "-g", "status", "off", ";",
        "set-option", "-g", "escape-time", "0", ";",
        "new-session", "-d", "-s", session, "-x", std::to_string(o.width),
        "-y", std::to_string(o.height), "-c", work(),
        "-e", "HOME=" + home(), "-e", "LANG=C.UTF-8", "-e", "LC_ALL=C.UTF-8"};
    for (const std::string &e : o.env) {
        args.push_back("-e");
        args.push_back(e);
    }
    // The script comes last because new-session takes what follows its options as the command to
    // run.
    args.push_back(script);
    int status = 0;
    std::string out = tmux(args, &status);
    if (status != 0)
        error_ = "tmux did not start: " + out;
}

Tmux::~Tmux()
{
    if (!socket_.empty()) {
        int status;
        tmux({"kill-server"}, &status);
    }
}

std::string Tmux::tmux(const std::vector<std::string> &args, int *status)
{
    std::vector<std::string> argv = {"tmux", "-L", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out, err;
    int st = run_argv(argv, out, &err);
    if (status)
        *status = st;
    // On failure the error output is added, which is how the constructor's message gets tmux's own
    // reason.
    return st == 0 ? out : out + err;
}

void Tmux::send_keys(const std::string &keys)
{
    std::vector<std::string> args = {"send-keys", "-t", session};
    // Words are split at white space, so a text with spaces in it belongs in send_text.
    for (const std::string &w : split_words(keys))
        args.push_back(w);
    tmux(args);
}

void Tmux::send_text(const std::string &text)
{
    // "--": a text that begins with "-" is not an option of send-keys.
    tmux({"send-keys", "-t", session, "-l", "--", text});
}

void Tmux::send_mouse(int button, int x, int y)
{
    // Button 0 on cell (3, 4) sends ESC[<0;3;4M for the press and the same with a final m for the
    // release. Buttons from 64 up are wheel notches, which have no release.
    std::string report = "\x1b[<" + std::to_string(button) + ";" + std::to_string(x) + ";" + std::to_string(y);
    send_text(button >= 64 ? report + "M" : report + "M" + report + "m");
}

std::string Tmux::pane_format(const std::string &format)
{
    std::string out = tmux({"display-message", "-p", "-t", session, format});
    // The output ends with a line feed that is not part of the value, so callers can compare the
    // result directly.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

void Tmux::send_hex(const std::string &hex)
{
    std::vector<std::string> args = {"send-keys", "-t", session, "-H"};
    for (const std::string &w : split_words(hex))
        args.push_back(w);
    tmux(args);
}

void Tmux::resize(int width, int height)
{
    tmux({"resize-window", "-t", session, "-x", std::to_string(width), "-y",
          std::to_string(height)});
}

std::string Tmux::capture(bool colours)
{
    std::vector<std::string> args = {"capture-pane", "-p", "-t", session};
    if (colours)
        args.push_back("-e");
    return tmux(args);
}

std::string Tmux::capture_history()
{
    return tmux({"capture-pane", "-p", "-S", "-", "-t", session});
}

bool Tmux::wait_for(const std::string &text, int timeout_ms, bool history)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // The screen is looked at before the clock, so even a timeout of 0 gets one look.
        if ((history ? capture_history() : capture()).find(text) != std::string::npos)
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        sleep_ms(20);
    }
}

int Tmux::wait_exit(int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string path = dir() + "/exit-status";
    for (;;) {
        // The shell creates the file empty before echo writes to it. Only a final line feed shows
        // that the number is complete; until then an empty or partial file counts as still
        // running.
        std::string s = read_file(path);
        if (!s.empty() && s.back() == '\n')
            return std::atoi(s.c_str());
        if (std::chrono::steady_clock::now() > end)
            return -1;
        sleep_ms(20);
    }
}
