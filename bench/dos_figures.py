"""DOSBox figures, printed side by side in one run: DOSBox's processor use while the door waits
at its question for a remote caller (the door's multitasker releases are all it gives back),
and while a trivial DOS program waits in INT 16h (a 32-bit one under DPMI as the door is, and
a real-mode one); and the time from DOSBox's start to the caller's main screen.

  dos_figures.py --quillo QUILLO.EXE --testbrd TESTBRD.EXE --glyphs GLYPHS.EXE \\
                 --cwsdpmi CWSDPMI.EXE [--seconds 10]"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "dos"))
import dosbox  # noqa: E402

ANSWER = "Would you like to post a message?"


def share(box, seconds):
    """DOSBox's processor use over the next `seconds`, as a share of one core."""
    cpu, wall = box.cpu_seconds(), time.monotonic()
    time.sleep(seconds)
    return (box.cpu_seconds() - cpu) / (time.monotonic() - wall)


def door_at_the_question(args):
    scratch = dosbox.Scratch("figures-door")
    try:
        for source, name in ((args.quillo, "QUILLO.EXE"), (args.testbrd, "TESTBRD.EXE"),
                             (args.cwsdpmi, "CWSDPMI.EXE")):
            scratch.copy(source, name)
        scratch.put("QUILLO.CFG", dosbox.dos_lines(
            ["GAP", "C:\\BBS\\", "Figures Board", "The Sysop", "", "0"]))
        lines = ["0"] * 36
        lines[0], lines[1], lines[9], lines[18], lines[19], lines[35] = \
            "COM1:", "38400", "Jane Caller", "30", "GR", "Jane"
        scratch.put("BBS\\DOOR.SYS", dosbox.dos_lines(lines))
        scratch.put("RUN.BAT", dosbox.exit_code_batch(["set TMP=C:\\", "TESTBRD 1 QUILLO.EXE QUILLO.CFG"]))
        port = dosbox.free_port()
        box = dosbox.DosBox(scratch.drive, ["call RUN.BAT"], serial={1: port})
        try:
            ready = os.path.join(scratch.drive, "READY.TXT")
            if not dosbox.wait_until(lambda: os.path.exists(ready), 60):
                raise RuntimeError("the board did not start")
            board_ready = time.monotonic() - box.started
            call = time.monotonic()
            caller = dosbox.Caller(port)
            if not caller.wait_for(ANSWER, 120):
                raise RuntimeError("no main screen: %r" % caller.received[-300:])
            main_screen = time.monotonic() - box.started
            answered = time.monotonic() - call
            cpu = share(box, args.seconds)
            caller.type("N")
            box.wait(60)
            caller.hang_up()
            return cpu, board_ready, answered, main_screen
        finally:
            box.close()
    finally:
        scratch.close()


# A real-mode program of four instructions: wait for a key through INT 16h, end.
KEY_WAIT_COM = bytes([0xB4, 0x00, 0xCD, 0x16, 0xB8, 0x00, 0x4C, 0xCD, 0x21])


def program_in_int16(args, protected_mode):
    """A program that only waits in INT 16h: the 32-bit one (glyphs.exe, under CWSDPMI like
    the door, for which DOSBox's cycles=auto runs at full speed) or a real-mode .COM."""
    scratch = dosbox.Scratch("figures-int16")
    try:
        if protected_mode:
            scratch.copy(args.glyphs, "WAIT.EXE")
            scratch.copy(args.cwsdpmi, "CWSDPMI.EXE")
        else:
            scratch.put("WAIT.COM", KEY_WAIT_COM)
        box = dosbox.DosBox(scratch.drive, ["WAIT"])
        try:
            time.sleep(2)  # DOSBox's start and the program's, before the wait is measured
            return share(box, args.seconds)
        finally:
            box.close()
    finally:
        scratch.close()


def main():
    parser = argparse.ArgumentParser()
    for name in ("quillo", "testbrd", "glyphs", "cwsdpmi"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    dosbox.private_network(sys.argv)
    door_cpu, board_ready, answered, main_screen = door_at_the_question(args)
    int16_pm_cpu = program_in_int16(args, True)
    int16_rm_cpu = program_in_int16(args, False)
    print("DOSBox 0.74, cycles=auto, headless (SDL dummy drivers), %g s of waiting each" % args.seconds)
    print("%-58s %6.1f %% of a core" % ("DOSBox while the door waits at the question", door_cpu * 100))
    print("%-58s %6.1f %% of a core" % ("DOSBox while a 32-bit DOS program waits in INT 16h",
                                        int16_pm_cpu * 100))
    print("%-58s %6.1f %% of a core" % ("DOSBox while a real-mode .COM waits in INT 16h",
                                        int16_rm_cpu * 100))
    print("%-58s %6.2f s" % ("DOSBox's start to the caller's main screen", main_screen))
    print("%-58s %6.2f s" % ("  of which: start to the board waiting for the call", board_ready))
    print("%-58s %6.2f s" % ("  of which: the call (ring, ATA, CONNECT) to the main screen", answered))


if __name__ == "__main__":
    main()
