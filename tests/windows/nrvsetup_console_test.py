"""nrvsetup.exe as a sysop meets it: run under Wine in a tmux pane of 80 x 25, its Windows console
drawn there (read back with its colours), keys typed into the pane. Setup, Reset and Create
Batch File, the keys that mean nothing to it, and Quit.

Usage: nrvsetup_console_test.py NRVSETUP.EXE NRVSETUP.INI EMULATOR-WORD...
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAM, INI, EMULATOR = sys.argv[1], sys.argv[2], sys.argv[3:]
SOCKET = "quillo-nrvsetup-%d" % os.getpid()   # a tmux server of this test's own
failures = []


def tmux(*words):
    return subprocess.run(["tmux", "-L", SOCKET] + list(words), check=True,
                          capture_output=True, text=True).stdout


def screen(colours=False):
    return tmux("capture-pane", "-p", "-t", "sysop", *(["-e"] if colours else []))


def rows():
    return screen().split("\n")


def wait_for(text, seconds=20.0):
    """The pane's text once it shows `text`; a failure (and the screen) when it never does."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        shown = screen()
        if text in shown:
            return shown
        time.sleep(0.1)
    raise AssertionError("never shown: %r\n%s" % (text, screen()))


def wait_gone(text, seconds=20.0):
    """Waits until the pane no longer shows `text` (a screen cleared and drawn anew)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if text not in screen():
            return
        time.sleep(0.1)
    raise AssertionError("never gone: %r\n%s" % (text, screen()))


def keys(*words, literal=False):
    tmux("send-keys", "-t", "sysop", *(["-l"] if literal else []), *words)


def typed(text):
    keys(text, literal=True)
    keys("Enter")


def check(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def windows_path(path):
    return "Z:" + path.replace("/", "\\")   # Wine's Z: is the root of this machine


door = tempfile.mkdtemp(prefix="nrvsetup-wine-")
try:
    shutil.copy(INI, os.path.join(door, "nrvsetup.ini"))
    command = " ".join("'%s'" % w for w in EMULATOR + [PROGRAM])
    tmux("new-session", "-d", "-s", "sysop", "-x", "80", "-y", "25",
         "cd '%s' && %s; echo \"EXIT=$?\"; sleep 60" % (door, command))

    shown = wait_for("Press any key to continue...")
    check("splash slogan", "Quality Software for the future!" in shown, True)
    # The maker's name runs down the bands of bullets, one letter a row.
    check("splash name", "".join(r[43 + i] for i, r in enumerate(rows()[4:11])), "Norvale")
    keys("x")
    shown = wait_for("Choice [S,R,C,Q]")
    check("menu", rows()[2:6], ["(S) Setup Program", "(R) Reset Program Data Files",
                                "(C) Create Batch File", "(Q) Quit"])
    # Cyan brackets, bright white letters: the PC's colours 3 and 15.
    coloured = screen(colours=True).split("\n")[2]
    check("menu colours", re.sub(r"\x1b\[[0-9;]*m", lambda m: "<%s>" % m.group(0)[2:-1], coloured)
          .startswith("<36>(<97>S<36>)<97> Setup Program"), True)

    # Cursor and function keys and Alt with a letter do nothing at the menu.
    before = screen()
    keys("Up", "F1", "M-d")
    time.sleep(1.0)
    check("keys that mean nothing", screen(), before)

    keys("s")
    wait_for("What is the name of the BBS?")
    typed("Wine BBS")
    wait_for("What is the name of the SysOp?")
    typed("Sam Sysop")
    wait_for("What is the locked COM port rate?")
    typed("38400")
    wait_for("8. DOOR32.SYS")
    keys("9")   # not a choice
    keys("8")
    wait_for("Where is the dropfile located")
    typed("C:\\BBS\\NODE1\\")
    wait_gone("Where is the dropfile located")
    check("quillo.cfg", read(os.path.join(door, "quillo.cfg")),
          b"DOOR32\r\nC:\\BBS\\NODE1\\\r\nWine BBS\r\nSam Sysop\r\n38400\r\n")

    with open(os.path.join(door, "quillo.dat"), "wb") as f:
        f.write(b"Ann\r\nHello\r\n")
    keys("r")
    wait_for("Resetting the data file.")
    check("quillo.dat after Reset", os.path.exists(os.path.join(door, "quillo.dat")), False)
    keys("x")
    wait_gone("Resetting the data file.")
    keys("R")
    wait_for("The data file has already been reset!")
    keys("x")
    wait_gone("The data file has already been reset!")

    keys("c")
    wait_for("Enter the path and name of the batch file:")
    typed(windows_path(os.path.join(door, "start.bat")))
    wait_for("Where is the program located?")
    typed(windows_path(door))
    wait_for("Where is your BBS located?")
    typed("C:\\BBS")
    wait_gone("Where is your BBS located?")
    check("start.bat", read(os.path.join(door, "start.bat")),
          ("@echo off\r\ncd /d %s\r\nquillo.exe quillo.cfg %%1\r\ncd /d C:\\BBS\r\n"
           % windows_path(door)).encode())

    keys("q")
    shown = wait_for("EXIT=")
    check("exit", "EXIT=0" in shown, True)
    check("last screen kept", "Choice [S,R,C,Q] Quit" in shown, True)
except Exception as error:  # a step that never came, or a file never written
    failures.append("%s: %s" % (type(error).__name__, error))
finally:
    subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True)
    shutil.rmtree(door, ignore_errors=True)

for failure in failures:
    print("FAIL " + failure)
print("nrvsetup under Wine: %d failed" % len(failures))
sys.exit(1 if failures else 0)
