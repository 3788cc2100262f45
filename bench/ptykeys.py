#!/usr/bin/env python3
"""Types keys into one program in a fresh 80x25 pseudo-terminal and times
what they set off.

    ptykeys.py DIR KEYS MARK COMMAND [ARGS...]

Starts COMMAND in DIR and waits until the screen has been quiet for a moment
(the program has drawn and waits for a key). Then it types KEYS in one write
(escapes as in Python: "\\r" is Enter) and starts the clock. It reads what
the program draws until the text MARK has appeared in that output and the
screen has been quiet again; the clock stops at the last output before that
quiet, which is the program drawing the end of what the keys asked for.
Then it types "q" and waits for the program to end.

Prints the wall-clock seconds from the keys to that last output. Exits with
status 1 when MARK never appears (or the program ends before it does).
"""
import codecs
import os
import select
import sys
import time

from ptyrun import LIMIT, QUIET, start_in_pty


def read_until_quiet(fd, seen, mark=b""):
    """Reads until QUIET seconds pass without output once mark is in seen.
    Answers the time of the last output and whether the program is still
    there to read from."""
    last = time.monotonic()
    begin = last
    while time.monotonic() - begin < LIMIT:
        ready, _, _ = select.select([fd], [], [], 0.02)
        if ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                return last, False
            if not data:
                return last, False
            seen += data
            last = time.monotonic()
        elif mark in seen and time.monotonic() - last > QUIET:
            return last, True
    return last, False


def main():
    where, keys, mark, argv = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    keys = codecs.decode(keys, "unicode_escape").encode()
    if "/" in argv[0]:
        argv[0] = os.path.abspath(argv[0])
    pid, fd = start_in_pty(where, argv)
    _, alive = read_until_quiet(fd, bytearray())
    seen = bytearray()
    t0 = time.monotonic()
    os.write(fd, keys)
    end, alive = read_until_quiet(fd, seen, mark.encode())
    found = mark.encode() in seen
    if alive:
        os.write(fd, b"q")
        read_until_quiet(fd, bytearray(), b"\0")
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        print(f"{argv[0]} ended with status {status}", file=sys.stderr)
    if not found:
        print(f"{argv[0]} never showed {mark!r}", file=sys.stderr)
        sys.exit(1)
    print(f"{end - t0:.4f}")


if __name__ == "__main__":
    main()
