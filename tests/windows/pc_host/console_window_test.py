"""The sysop's console on Windows, as the sysop sees it: console_window.exe under Wine in a tmux
pane of 80 x 25 draws a PC screen (read back with its colours and cursor), and the keys typed
into the pane come back as BIOS codes. Headless (QUILLO_CONSOLE=none) it draws nothing and its
plain text goes to standard output as UTF-8.

Usage: console_window_test.py CONSOLE_WINDOW.EXE EMULATOR-WORD...
"""

import os
import subprocess
import sys
import tempfile
import time

PROGRAM, EMULATOR = sys.argv[1], sys.argv[2:]
SOCKET = "quillo-console-%d" % os.getpid()   # a tmux server of this test's own
failures = []


def tmux(*words):
    return subprocess.run(["tmux", "-L", SOCKET] + list(words), check=True,
                          capture_output=True, text=True).stdout


def check(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


def lines_of(path):
    try:
        with open(path) as f:
            return f.read().split()
    except FileNotFoundError:
        return []


def wait_for_lines(path, count, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end and len(lines_of(path)) < count:
        time.sleep(0.1)
    return lines_of(path)


scratch = tempfile.mkdtemp(prefix="console-wine-")
keys_file = os.path.join(scratch, "keys.txt")
command = " ".join(EMULATOR + [PROGRAM, "Z:" + keys_file.replace("/", "\\\\")])
try:
    tmux("new-session", "-d", "-s", "sysop", "-x", "80", "-y", "25", command + "; sleep 60")
    check("ready", wait_for_lines(keys_file, 1)[:1], ["ready"])
    time.sleep(0.5)
    coloured = tmux("capture-pane", "-p", "-e", "-t", "sysop").split("\n")
    plain = tmux("capture-pane", "-p", "-t", "sysop").split("\n")
    # Code page 437's frame, shades, block and faces, yellow on blue.
    check("row 1", plain[0].rstrip(), "\u2554\u2550\u2550\u2557 Quillo \u2591\u2592\u2593\u2588 \u263a\u2665")
    check("row 1's colours", coloured[0].startswith("\x1b[93m\x1b[44m\u2554"), True)
    # The 16 colours on black, in the PC's order (7, grey, is the pane's own colour).
    want = ["30", "34", "32", "36", "31", "35", "33", None, "90", "94", "92", "96", "91", "95", "93", "97"]
    for colour, sgr in enumerate(want):
        letter = chr(ord("A") + colour)
        if sgr is not None:
            check("colour %d" % colour, "\x1b[%sm%s" % (sgr, letter) in coloured[2], True)
    check("row 3's letters", plain[2].rstrip(), "ABCDEFGHIJKLMNOP")
    check("status line", plain[24].rstrip(), "status line")
    check("status line's colours", "\x1b[30m\x1b[47mstatus line" in coloured[24] or
          "\x1b[7mstatus line" in coloured[24], True)
    check("cursor", tmux("display-message", "-p", "-t", "sysop", "#{cursor_x},#{cursor_y}").strip(), "10,5")

    for key in ["Up", "F1", "M-d", "a", "Enter", "PageUp", "F9", "Down", "F10"]:
        tmux("send-keys", "-t", "sysop", key)
        time.sleep(0.2)
    got = wait_for_lines(keys_file, 10)
    check("keys", got[1:], ["4800", "3B00", "2000", "1E61", "1C0D", "4900", "4300", "5000", "4400"])
finally:
    subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True)

headless = subprocess.run(EMULATOR + [PROGRAM, "Z:" + keys_file.replace("/", "\\\\")],
                          env=dict(os.environ, QUILLO_CONSOLE="none"), capture_output=True, timeout=60)
check("headless exit", headless.returncode, 3)
check("headless output", headless.stdout.decode("utf-8", "replace"),
      "plain \u2591\u2592\u2593 before the screen\r\n")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("console window: screen, colours, cursor, keys and headless output as expected")
