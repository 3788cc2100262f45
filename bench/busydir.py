#!/usr/bin/env python3
"""Runs zel in a tmux pane on a directory whose files another process
touches without pause, and measures what that costs it.

    busydir.py SOCKET DIR SECONDS COMMAND

Starts COMMAND (zel, its environment set by the caller) in DIR in an 80x25
pane of the tmux server SOCKET and waits for its first screen. Then, for
SECONDS, a second process sets the times of the directory's files one after
the other, round and round, while a Down key is typed every half second and
timed until the pane shows the cursor's counter move; half way through a
new file is made. Prints four figures: zel's CPU over those seconds as a
share of one core (user + system time from the kernel's accounting), the
median and the worst key time in ms, and the ms from making the new file
until the counter counted it (-1: never).
"""
import multiprocessing
import os
import re
import subprocess
import sys
import time

KEY_EVERY = 0.5   # seconds between two keys
KEY_LIMIT = 10.0  # a key not answered in this time fails the run


def tmux(sock, *args):
    return subprocess.run(["tmux", "-L", sock, *args], check=True, capture_output=True,
                          text=True).stdout


def counter(sock):
    """The "%5d of %5d" counter of row 3 (cursor index, entries), or None."""
    rows = tmux(sock, "capture-pane", "-p").split("\n")
    m = re.search(r"(\d+) of +(\d+)", rows[2]) if len(rows) > 2 else None
    return (int(m.group(1)), int(m.group(2))) if m else (None, None)


def cpu_seconds(pid):
    # utime and stime, fields 14 and 15 of /proc/PID/stat (after the name).
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def touch_round_and_round(where, until):
    names = [os.path.join(where, n) for n in os.listdir(where)]
    while time.monotonic() < until:
        for n in names:
            os.utime(n)
            if time.monotonic() >= until:
                break


def main():
    sock, where, seconds, command = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
    tmux(sock, "new-session", "-d", "-x", "80", "-y", "25", "-c", where, "exec " + command)
    pid = int(tmux(sock, "display-message", "-p", "#{pane_pid}").strip())
    start = time.monotonic()
    while counter(sock)[0] != 1:
        if time.monotonic() - start > 600:
            sys.exit("zel never showed its list")
        time.sleep(0.05)
    time.sleep(1)
    entries = counter(sock)[1]

    cpu0 = cpu_seconds(pid)
    t0 = time.monotonic()
    toucher = multiprocessing.Process(target=touch_round_and_round, args=(where, t0 + seconds))
    toucher.start()
    keys = []
    want = 1
    next_key = t0 + KEY_EVERY
    made = seen = None
    while next_key < t0 + seconds:
        while time.monotonic() < next_key:
            if made and not seen and counter(sock)[1] == entries + 1:
                seen = time.monotonic()
            time.sleep(0.01)
        if not made and next_key >= t0 + seconds / 2:
            open(os.path.join(where, "new-entry"), "w").close()
            made = time.monotonic()
        want += 1
        sent = time.monotonic()
        tmux(sock, "send-keys", "Down")
        while counter(sock)[0] != want:
            if time.monotonic() - sent > KEY_LIMIT:
                sys.exit(f"the key was not answered within {KEY_LIMIT} s")
        keys.append(time.monotonic() - sent)
        next_key += KEY_EVERY
    time.sleep(max(0.0, t0 + seconds - time.monotonic()))
    cpu = cpu_seconds(pid) - cpu0
    took = time.monotonic() - t0
    if made and not seen and counter(sock)[1] == entries + 1:
        seen = time.monotonic()
    os.remove(os.path.join(where, "new-entry"))
    toucher.join()
    tmux(sock, "send-keys", "q")
    keys.sort()
    shown = (seen - made) * 1000 if seen else -1
    print(f"{cpu / took:.4f} {keys[len(keys) // 2] * 1000:.1f} {keys[-1] * 1000:.1f} {shown:.0f}")


if __name__ == "__main__":
    main()
