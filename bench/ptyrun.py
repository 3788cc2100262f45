#!/usr/bin/env python3
"""Runs one program in a fresh 80x25 pseudo-terminal the way a user meets it.

    ptyrun.py DIR QUIT_KEYS COMMAND [ARGS...]

Starts COMMAND in DIR, drains everything it writes, and once the screen has
been quiet for a moment (the program has drawn and waits for a key) types
QUIT_KEYS ("-" types nothing: the program ends by itself). Prints the CPU
seconds (user + system) of the program and its children from the kernel's
accounting (so waiting costs nothing), and its peak resident memory in KiB
as last seen while it ran.
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

QUIET = 0.4      # seconds without output that mean "drawn, waiting for a key"
LIMIT = 600      # give up after this many seconds


def peak_kib(pid):
    # The peak of the program itself (exec starts a new count), read while
    # it runs: the accounting at its end would include this forked runner.
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def start_in_pty(where, argv):
    """Starts argv in a new 80x25 pseudo-terminal in directory where; answers
    the child's pid and the terminal's descriptor."""
    pid, fd = pty.fork()
    if pid == 0:
        # The size is set before the program starts and asks for it.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(where)
        os.environ["PWD"] = os.getcwd()
        os.execvp(argv[0], argv)
    return pid, fd


def main():
    where, keys, argv = sys.argv[1], sys.argv[2], sys.argv[3:]
    if "/" in argv[0]:
        argv[0] = os.path.abspath(argv[0])
    pid, fd = start_in_pty(where, argv)
    start = time.monotonic()
    last = start
    typed = keys == "-"
    peak = 0
    while time.monotonic() - start < LIMIT:
        ready, _, _ = select.select([fd], [], [], 0.05)
        peak = max(peak, peak_kib(pid))
        if ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            last = time.monotonic()
            if os.environ.get("PTYRUN_DEBUG"):
                sys.stderr.write(repr(data[-300:]) + "\n")
        elif not typed and time.monotonic() - last > QUIET:
            os.write(fd, keys.encode())
            typed = True
    _, status, usage = os.wait4(pid, 0)
    os.close(fd)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        print(f"{argv[0]} ended with status {status}", file=sys.stderr)
    print(f"{usage.ru_utime + usage.ru_stime:.4f} {peak or usage.ru_maxrss}")


if __name__ == "__main__":
    main()
