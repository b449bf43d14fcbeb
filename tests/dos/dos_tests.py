"""The DOS programs under DOSBox: a remote visit through the door's own UART driver, a local
logon at the sysop's keyboard, the start-up errors, nrvsetup's three jobs and every drop file.

  dos_tests.py --quillo QUILLO.EXE ... SuiteName"""

import argparse
import os
import shutil
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402
import screen  # noqa: E402

ARGS = None
FONT = None
# The sysop's screen and keys need an X server of their own and xdotool.
HAVE_X = shutil.which("Xvfb") is not None and shutil.which("xdotool") is not None

ANSWER = "Would you like to post a message?"
PROMPT = "Abort your message."


def door_sys(alias, port="COM1:", speed="38400"):
    lines = ["0"] * 36
    lines[0], lines[1], lines[9], lines[18], lines[19], lines[35] = \
        port, speed, "Jane Caller", "30", "GR", alias
    return dosbox.dos_lines(lines)


def at_the_question(shown):
    """The main screen asks, and the status line is drawn whole (it is redrawn at every wait:
    a screenshot may come in the middle)."""
    return shown.find(ANSWER) and "Time On  :" in shown.row(24) and \
        "Time Left:" in shown.row(25)


def config(kind="GAP", banner="0"):
    lines = [kind, "C:\\BBS\\", "Quillo Test Board", "The Sysop", ""]
    return dosbox.dos_lines(lines + ([banner] if banner is not None else []))


def font():
    """The glyphs, from one screenshot of glyphs.exe, made once per build."""
    global FONT
    if not HAVE_X:
        raise unittest.SkipTest("no Xvfb or no xdotool: the sysop's screen cannot be read")
    if FONT is None:
        path = os.path.join(ARGS.work, "glyphs.png")
        if not os.path.exists(path):
            scratch = dosbox.Scratch("glyphs")
            scratch.copy(ARGS.glyphs, "GLYPHS.EXE")
            scratch.copy(ARGS.cwsdpmi, "CWSDPMI.EXE")
            display = dosbox.Display()
            box = dosbox.DosBox(scratch.drive, ["GLYPHS"], display=display)
            try:
                # Until the screen shows the font: the first character drawn is 01h, the face.
                def shown():
                    shot = screen.screenshot(box)
                    _, _, rows = screen.read_png(shot)
                    lit = any(rows[y][8 + x] != (0, 0, 0) for y in range(16) for x in range(8))
                    return shot if lit else None
                shot = dosbox.wait_until(shown, 60, 0.3)
                if shot is None:
                    raise RuntimeError("glyphs.exe never showed its font")
                shutil.copyfile(shot, path + ".part")
                os.replace(path + ".part", path)
                box.display.xdotool("key", "Return")
                box.wait(30)
            finally:
                box.close()
                display.close()
                scratch.close()
        FONT = screen.Font(path)
    return FONT


class DosTest(unittest.TestCase):
    """A scratch drive C: with the door, its DPMI host and the test board."""

    def setUp(self):
        self.scratch = dosbox.Scratch(self.id().rsplit(".", 1)[-1])
        self.addCleanup(self.scratch.close)
        self.scratch.copy(ARGS.quillo, "QUILLO.EXE")
        self.scratch.copy(ARGS.cwsdpmi, "CWSDPMI.EXE")
        self.scratch.copy(ARGS.testbrd, "TESTBRD.EXE")
        os.makedirs(os.path.join(self.scratch.drive, "BBS"))
        self.boxes = []

    def tearDown(self):
        for box in self.boxes:
            if box.running():
                sys.stderr.write(box.log_text()[-2000:])
            box.close()

    def run_dos(self, commands, serial=None, display=None):
        self.scratch.put("RUN.BAT", dosbox.exit_code_batch(["set TMP=C:\\"] + commands))
        box = dosbox.DosBox(self.scratch.drive, ["call RUN.BAT"], serial=serial, display=display)
        self.boxes.append(box)
        return box

    def finish(self, box, timeout=60):
        self.assertIsNotNone(box.wait(timeout), "DOSBox still runs")
        return box.exit_code()

    @property
    def drive(self):
        return self.scratch.drive

    def file(self, name):
        """A file of drive C: by its DOS name, None when it is not there."""
        for entry in os.listdir(self.drive):
            if entry.upper() == name.upper():
                with open(os.path.join(self.drive, entry), "rb") as f:
                    return f.read()
        return None

    def visit(self, line=1, arguments="QUILLO.CFG"):
        """The board answers a caller on COMn and runs the door; returns (box, caller). DOSBox
        shows its screen on a display of its own, read when something goes wrong."""
        port = dosbox.free_port()
        display = None
        if HAVE_X:
            display = dosbox.Display()
            self.addCleanup(display.close)
        ready = os.path.join(self.drive, "READY.TXT")
        if os.path.exists(ready):
            os.remove(ready)
        box = self.run_dos(["TESTBRD %d QUILLO.EXE %s >DOOR.OUT" % (line, arguments)],
                           serial={line: port}, display=display)
        self.assertTrue(dosbox.wait_until(lambda: os.path.exists(ready), 60),
                        "the board did not start: " + box.log_text())
        caller = dosbox.Caller(port)
        self.addCleanup(caller.hang_up)
        return box, caller

    def wait_for(self, box, caller, text, start=0):
        """Asserts that the caller sees text; else says what the caller and the sysop saw."""
        if caller.wait_for(text, start=start):
            return
        try:
            local = screen.Screen(screen.screenshot(box), font()).text()
        except (RuntimeError, OSError, ValueError, unittest.SkipTest) as error:
            local = "(no screenshot: %s)" % error
        self.fail("the caller did not see %r\ncaller: %r\nboard: %s\nsysop's screen:\n%s" %
                  (text, caller.received[start:][-800:], self.board_log(), local))

    def board_log(self):
        """What the board noted and what the door wrote on standard output."""
        return ((self.file("BOARD.LOG") or b"") + (self.file("DOOR.OUT") or b"")).decode("cp437")


class RemoteVisit(DosTest):
    def setUp(self):
        super().setUp()
        if HAVE_X:
            font()   # made before any display of the test's own, for a failure's screenshot
        self.scratch.put("QUILLO.CFG", config())
        self.scratch.put("BBS\\DOOR.SYS", door_sys("Jane"))

    def test_post_with_pipe_codes_seen_on_the_next_visit(self):
        box, caller = self.visit()
        self.wait_for(box, caller, ANSWER)
        self.assertIn(b"Quillo 1.0", caller.received)
        self.assertIn(b"There is no current message!", caller.received)
        caller.type("Y")
        self.wait_for(box, caller, PROMPT)
        mark = len(caller.received)
        caller.type("Hello |12red|07 world\r", 0.02)
        caller.type("/S\r", 0.02)
        self.assertTrue(caller.wait_for("Written by: \x1b[0;1;37;40mJane", start=mark),
                        caller.received[mark:])
        self.assertTrue(caller.wait_for(ANSWER, start=mark))
        # The message shown with its colour: bright red for |12, light grey again for |07.
        shown = caller.received[mark:]
        self.assertIn(b"Hello \x1b[0;1;31;40mred\x1b[0;37;40m world", shown)
        caller.type("N")
        # The door leaves DTR up: the board is still on the line when it ends.
        self.assertTrue(caller.wait_for("board", start=mark), caller.received[mark:])
        self.assertEqual(self.finish(box), 0, self.board_log())
        self.assertEqual(self.file("QUILLO.DAT"), b"Jane\r\nHello |12red|07 world\r\n/S\r\n")

        self.scratch.put("BBS\\DOOR.SYS", door_sys("Mark"))
        box, caller = self.visit()
        self.wait_for(box, caller, ANSWER)
        self.assertIn(b"Written by: \x1b[0;1;37;40mJane", caller.received)
        self.assertIn(b"Hello \x1b[0;1;31;40mred", caller.received)
        caller.type("n")
        self.assertEqual(self.finish(box), 0, self.board_log())

    def test_hang_up_ends_the_door_and_leaves_the_message_whole(self):
        self.scratch.put("QUILLO.DAT", b"Jane\r\nThe old message\r\n/S\r\n")
        box, caller = self.visit()
        self.wait_for(box, caller, ANSWER)
        caller.type("Y")
        self.wait_for(box, caller, PROMPT)
        caller.type("half a new mess", 0.02)
        self.assertTrue(caller.wait_for("half a new mess"))
        hung_up = time.monotonic()
        caller.hang_up()
        self.assertEqual(self.finish(box), 0, self.board_log())
        # The lost carrier, the second of the exit handler and DOSBox's end.
        self.assertLess(time.monotonic() - hung_up, 20)
        self.assertEqual(self.file("QUILLO.DAT"), b"Jane\r\nThe old message\r\n/S\r\n")
        self.assertNotIn("the door ended, not 0", self.board_log())
        # The entry's temporary file (TMP is C:\) went with it.
        known = {"BBS", "BOARD.LOG", "CWSDPMI.EXE", "DOOR.OUT", "EXIT.TXT", "QUILLO.CFG",
                 "QUILLO.DAT", "QUILLO.EXE", "READY.TXT", "RUN.BAT", "TESTBRD.EXE"}
        self.assertEqual([n for n in os.listdir(self.drive) if n.upper() not in known], [])


class StartupErrors(DosTest):
    CASES = [
        ("missing drop file", config(), {},
         b"\xfe ERROR: C:\\BBS\\DOOR.SYS not found!\a\a\r\n"),
        ("bad configuration line 1", config("WILDCAT"), {"BBS\\DOOR.SYS": door_sys("Jane")},
         b"\xfe Invalid BBS type WILDCAT!\a\a\r\n"),
        ("configuration file of four lines", dosbox.dos_lines(["GAP", "C:\\BBS\\", "B", "S"]),
         {"BBS\\DOOR.SYS": door_sys("Jane")},
         b"\xfe Error reading file: QUILLO.CFG!\r\n\a\a"),
    ]

    def test_one_line_and_exit_code_1(self):
        for what, cfg, files, line in self.CASES:
            with self.subTest(what):
                self.scratch.put("QUILLO.CFG", cfg)
                for name in ("BBS\\DOOR.SYS",):
                    path = os.path.join(self.drive, *name.split("\\"))
                    if os.path.exists(path):
                        os.remove(path)
                for name, data in files.items():
                    self.scratch.put(name, data)
                box = self.run_dos(["QUILLO.EXE QUILLO.CFG >OUT.TXT"])
                self.assertEqual(self.finish(box), 1)
                self.assertEqual(self.file("OUT.TXT"), line)


class LocalLogon(DosTest):
    def test_keys_at_the_sysops_keyboard_and_the_status_line(self):
        self.scratch.put("QUILLO.CFG", config())
        glyphs = font()
        display = dosbox.Display()
        self.addCleanup(display.close)
        box = self.run_dos(["QUILLO.EXE QUILLO.CFG LOCAL"], display=display)
        window = box.window()
        self.assertIsNotNone(window, box.log_text())
        shown = screen.wait_for_screen(box, glyphs, lambda s: s.find("Please enter your name:"))
        self.assertTrue(shown.find("\u25a0 Local Logon"), shown.text())
        display.xdotool("windowfocus", "--sync", window)
        display.xdotool("type", "--delay", "80", "Sam Sysop")
        display.xdotool("key", "Return")
        shown = screen.wait_for_screen(box, glyphs, at_the_question)
        self.assertTrue(shown.find(ANSWER), shown.text())
        self.assertEqual(shown.find("Quillo 1.0"), (1, 34), shown.text())
        # The title bar as the caller gets it: bright white on cyan.
        self.assertEqual(shown.colours[0][33], ((255, 255, 255), (0, 170, 170)))
        status = [shown.row(24), shown.row(25)]
        self.assertEqual(status[0][1:10], "Sam Sysop", status)
        self.assertEqual(status[0][34:44], "Quillo 1.0", status)
        self.assertEqual(status[0][65:].rstrip(), "Time On  :   0", status)
        self.assertEqual(status[1][1:18], "Security Level: 0", status)
        self.assertEqual(status[1][32:47], "[HOME] For Help", status)
        self.assertEqual(status[1][51:58], "(LOCAL)", status)
        self.assertEqual(status[1][65:].rstrip(), "Time Left:  60", status)
        grey = (0xAA, 0xAA, 0xAA)
        for row in (24, 25):
            self.assertTrue(all(c[1] == grey for c in shown.colours[row - 1]), row)
        self.assertEqual(shown.colours[23][1], ((0, 0, 0), grey))

        # Home shows the keys' help; F9 ends the visit at once, exit code 0.
        display.xdotool("key", "Home")
        shown = screen.wait_for_screen(box, glyphs, lambda s: "[F6] Take 5 Minutes" in s.row(24))
        self.assertIn("[F6] Take 5 Minutes", shown.row(24))
        display.xdotool("key", "F9")
        self.assertEqual(self.finish(box), 0, box.log_text())


class SetupProgram(DosTest):
    def test_setup_reset_and_batch_file(self):
        self.scratch.copy(ARGS.nrvsetup, "NRVSETUP.EXE")
        self.scratch.copy(ARGS.nrvsetup_ini, "NRVSETUP.INI")
        self.scratch.put("QUILLO.DAT", b"Jane\r\nold\r\n/S\r\n")
        self.scratch.put("QUILLO.CFG", config("WWIV"))   # replaced whole
        glyphs = font()
        display = dosbox.Display()
        self.addCleanup(display.close)
        box = self.run_dos(["NRVSETUP"], display=display)
        window = box.window()
        self.assertIsNotNone(window, box.log_text())

        def keys(*names):
            display.xdotool("windowfocus", "--sync", window)
            display.xdotool("key", "--delay", "80", *names)

        def typed(text):
            display.xdotool("windowfocus", "--sync", window)
            display.xdotool("type", "--delay", "80", text)
            keys("Return")

        def until(text, gone=None):
            """The screen once it shows text (and no longer shows gone)."""
            shown = screen.wait_for_screen(
                box, glyphs, lambda s: s.find(text) and not (gone and s.find(gone)))
            self.assertTrue(shown.find(text), shown.text())
            if gone:
                self.assertFalse(shown.find(gone), shown.text())
            return shown

        until("Quality Software for the future!")
        keys("space")
        menu = until("Choice [S,R,C,Q]")
        self.assertEqual(menu.row(1), "Norvale All-Purpose Setup Utility")
        self.assertEqual(menu.row(3), "(S) Setup Program")
        # Its colours in the PC's palette: bright white, a light cyan rule, cyan brackets.
        white, light_cyan, cyan = (255, 255, 255), (85, 255, 255), (0, 170, 170)
        self.assertEqual(menu.colours[0][0], (white, (0, 0, 0)))
        self.assertEqual(menu.colours[1][0][0], light_cyan)
        self.assertEqual([menu.colours[2][c][0] for c in range(3)], [cyan, white, cyan])

        keys("s")
        until("What is the name of the BBS?")
        typed("Test Board")
        until("What is the name of the SysOp?")
        typed("Sam Sysop")
        until("What is the locked COM port rate?")
        typed("38400")
        until("8. DOOR32.SYS")
        keys("1")
        until("Where is the dropfile located")
        typed("C:\\BBS\\")
        until("Choice [S,R,C,Q]", gone="Where is the dropfile located")
        self.assertEqual(self.file("QUILLO.CFG"),
                         b"GAP\r\nC:\\BBS\\\r\nTest Board\r\nSam Sysop\r\n38400\r\n")

        keys("r")
        until("Resetting the data file.")
        self.assertIsNone(self.file("QUILLO.DAT"))
        keys("space")
        until("Choice [S,R,C,Q]", gone="Resetting the data file.")

        keys("c")
        until("Enter the path and name of the batch file:")
        typed("C:\\QUILLO.BAT")
        until("Where is the program located?")
        typed("C:\\DOORS\\QUILLO")
        until("Where is your BBS located?")
        typed("C:\\BBS")
        until("Choice [S,R,C,Q]", gone="Where is your BBS located?")
        self.assertEqual(self.file("QUILLO.BAT"),
                         b"@echo off\r\ncd C:\\DOORS\\QUILLO\r\nQUILLO.EXE QUILLO.CFG %1\r\n"
                         b"cd C:\\BBS\r\n")
        keys("q")
        self.assertEqual(self.finish(box), 0, box.log_text())
        # Nothing but the files it was asked for: no temporary file left beside them.
        self.assertEqual(sorted(n.upper() for n in os.listdir(self.drive)),
                         ["BBS", "CWSDPMI.EXE", "EXIT.TXT", "NRVSETUP.EXE", "NRVSETUP.INI",
                          "QUILLO.BAT", "QUILLO.CFG", "QUILLO.EXE", "RUN.BAT", "TESTBRD.EXE"])


class SetupSettingsFile(DosTest):
    # Run from the board's directory: the settings beside the program are found through the
    # path DOS gives the program; with none anywhere the error is shown and a key ends it.
    CASES = [("beside the program", True, "Quality Software for the future!"),
             ("nowhere", False, "Error #S1001 - Setup INI File Missing or Corrupt!")]

    def test_found_beside_the_program(self):
        glyphs = font()
        self.scratch.copy(ARGS.nrvsetup, "NRVSETUP.EXE")
        for what, ini, text in self.CASES:
            with self.subTest(what):
                ini_path = os.path.join(self.drive, "NRVSETUP.INI")
                if ini:
                    self.scratch.copy(ARGS.nrvsetup_ini, "NRVSETUP.INI")
                elif os.path.exists(ini_path):
                    os.remove(ini_path)
                display = dosbox.Display()
                self.addCleanup(display.close)
                box = self.run_dos(["cd BBS", "C:\\NRVSETUP.EXE", "cd \\"], display=display)
                shown = screen.wait_for_screen(box, glyphs, lambda s: s.find(text))
                self.assertTrue(shown.find(text), shown.text())
                display.xdotool("windowfocus", "--sync", box.window())
                display.xdotool("key", "space")
                if ini:
                    screen.wait_for_screen(box, glyphs, lambda s: s.find("Choice [S,R,C,Q]"))
                    display.xdotool("key", "q")
                self.assertEqual(self.finish(box), 0, box.log_text())


    def test_version_and_help_on_standard_output(self):
        self.scratch.copy(ARGS.nrvsetup, "NRVSETUP.EXE")
        box = self.run_dos(["NRVSETUP --version >VERSION.TXT", "NRVSETUP --help >HELP.TXT"])
        self.assertEqual(self.finish(box), 0)
        self.assertEqual(self.file("VERSION.TXT"), b"nrvsetup (Quillo) 1.0\r\n")
        help_text = self.file("HELP.TXT")
        self.assertTrue(help_text.startswith(b"Usage: NRVSETUP\r\n"), help_text)
        self.assertNotIn(b"\r\r", help_text)


def pcboard_files():
    """PCBOARD.SYS and the first record of USERS as the kit's own test writes them."""
    def put(block, at, data):
        block[at:at + len(data)] = data
    word = lambda n: struct.pack("<h", n)  # noqa: E731
    sys_ = bytearray(131)
    for at, data in [(0, b"-1"), (2, b" 0"), (4, b"-1"), (6, b"-1"), (8, b" "), (9, b"-1"),
                     (11, b"Y"), (12, b"U"), (13, b"38400"), (18, b"19200"), (23, word(17)),
                     (25, b"ANN            "), (40, b"SECRET      "), (52, word(842)),
                     (54, word(0)), (56, b"14:02"), (61, word(60)), (63, word(2048)),
                     (65, b"\1"), (80, b"    "), (84, b"ANN CALLER               "),
                     (109, word(45)), (111, b"\3"), (112, b"00:00"), (125, b"2"), (126, b" "),
                     (127, b"Y")]:
        put(sys_, at, data)
    users = bytearray(b" " * 400)
    for at, data in [(0, b"ANN CALLER               "), (25, b"SPRINGFIELD, IL         "),
                     (49, b"SECRET      "), (61, b"217-555-0134 "), (74, b"217-555-0199 "),
                     (87, b"261121"), (93, b"14:02"), (98, b"N"), (99, b"Z"), (100, b"\0"),
                     (101, b"261120"), (107, b"\x6e"), (108, word(42))]:
        put(users, at, data)
    return bytes(sys_), bytes(users)


class DropFiles(DosTest):
    # Each board family's file for a caller on COM2 at 19200 bit/s: the names and the port as
    # the readers give them on Linux. DOOR32.SYS's serial handle names no port there: the door
    # keeps COM1. Every sample gives security level 110 and 45 minutes.
    CASES = [("GAP", "Ann Caller", "Annie", 2), ("RBBS", "ANN CALLER", "ANN CALLER", 2),
             ("WWIV", "Ann Caller", "Annie", 2), ("TRIBBS", "Ann Caller", "Annie", 2),
             ("WC", "Ann Caller", "Ann Caller", 2), ("SF", "Ann Caller", "Ann Caller", 2),
             ("PCB", "ANN CALLER", "ANN CALLER", 2), ("DOOR32", "Ann Caller", "Annie", 1)]

    def test_a_visit_with_each(self):
        if HAVE_X:
            font()
        self.scratch.copy(ARGS.dropgen, "DROPGEN.EXE")
        box = self.run_dos(["DROPGEN C:\\BBS\\"])
        self.assertEqual(self.finish(box), 0)
        pcboard, users = pcboard_files()
        self.scratch.put("BBS\\PCBOARD.SYS", pcboard)
        self.scratch.put("BBS\\USERS", users)
        for kind, name, alias, line in self.CASES:
            with self.subTest(kind):
                self.scratch.put("QUILLO.CFG", config(kind))
                box, caller = self.visit(line=line)
                self.wait_for(box, caller, ANSWER)
                if HAVE_X:
                    # The sysop's status line: the caller's name, level, line speed and time.
                    shown = screen.wait_for_screen(box, font(), at_the_question)
                    status = [shown.row(24), shown.row(25)]
                    self.assertEqual(status[0][1:1 + len(name) + 1], name + " ", status)
                    self.assertEqual(status[1][1:20], "Security Level: 110", status)
                    self.assertEqual(status[1][51:58], "(19200)", status)
                    self.assertEqual(status[1][65:].rstrip(), "Time Left:  45", status)
                caller.type("Y")
                self.wait_for(box, caller, PROMPT)
                caller.type(kind + "\r/S\r", 0.02)
                self.assertTrue(caller.wait_for("Written by: \x1b[0;1;37;40m" + alias),
                                caller.received[-400:])
                caller.type("N")
                self.assertEqual(self.finish(box), 0, self.board_log())
                self.assertEqual(self.file("QUILLO.DAT"),
                                 (alias + "\r\n" + kind + "\r\n/S\r\n").encode())


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("quillo", "nrvsetup", "nrvsetup-ini", "testbrd", "glyphs", "dropgen", "cwsdpmi",
                 "work"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    dosbox.private_network(sys.argv)
    program = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    # Everything skipped (no X server): say so to CTest rather than pass.
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(dosbox.SKIP)


if __name__ == "__main__":
    main()
