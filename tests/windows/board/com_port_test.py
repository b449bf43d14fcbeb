"""A COM port under Wine: COM9 in the Wine prefix's dosdevices is linked to one end of a
pseudo-terminal pair, the test is the caller at the other. The probe door opens \\\\.\\COM9 as
the stand-in PC's Windows back end does, greets, sleeps until the caller's line comes and
echoes it in capitals.

Usage: com_port_test.py COM_PROBE.EXE EMULATOR-WORD...  (the emulator's words name WINEPREFIX)
"""

import os
import select
import subprocess
import sys
import tty

PROBE, EMULATOR = sys.argv[1], sys.argv[2:]


def read_line(fd, seconds=20.0):
    line = b""
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], seconds)
        if not ready:
            break
        line += os.read(fd, 1)
    return line


def main():
    prefix = next(w.split("=", 1)[1] for w in EMULATOR if w.startswith("WINEPREFIX="))
    master, slave = os.openpty()
    tty.setraw(master)
    tty.setraw(slave)
    link = os.path.join(prefix, "dosdevices", "com9")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.ttyname(slave), link)
    probe = subprocess.Popen(EMULATOR + [PROBE, "\\\\.\\COM9"])
    try:
        greeting = read_line(master)
        os.write(master, b"hello com\n")
        echoed = read_line(master)
        code = probe.wait(timeout=30)
    finally:
        if probe.poll() is None:
            probe.kill()
        os.remove(link)
    failures = []
    if greeting != b"com probe: carrier on\r\n":
        failures.append("greeting %r" % greeting)
    if echoed != b"HELLO COM\r\n":
        failures.append("echo %r" % echoed)
    if code != 0:
        failures.append("exit code %d" % code)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
