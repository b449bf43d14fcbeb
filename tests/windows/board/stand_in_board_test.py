"""The stand-in board on its own: a caller connects, the board writes DOOR32.SYS and starts a
door that only takes the socket, handed over by inheritance and by DuplicateHandle. Under Wine
the handed handle reads but does not send, so the door works on its own copy of the socket; on
Windows it would work as handed. Either way the caller is served and the board says how the
door ended, and the caller's connection closes after it.

Usage: stand_in_board_test.py STAND_IN_BOARD.EXE HANDOVER_PROBE.EXE EMULATOR-WORD...
"""

import os
import socket
import subprocess
import sys
import tempfile

BOARD, PROBE, EMULATOR = sys.argv[1], sys.argv[2], sys.argv[3:]


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def visit(drop_dir, handover):
    board = subprocess.Popen(EMULATOR + [BOARD] + handover + [windows_path(drop_dir), PROBE,
                                                               windows_path(drop_dir)],
                             stdout=subprocess.PIPE, text=True)
    try:
        first = board.stdout.readline().split()
        assert first[:1] == ["port"], first
        with socket.create_connection(("127.0.0.1", int(first[1])), timeout=30) as caller:
            reader = caller.makefile("rb")
            said = reader.readline()
            caller.sendall(b"hello door\n")
            echoed = reader.readline()
            rest = reader.read()   # the board closes the line once the door has ended
        ended = board.stdout.readline().strip()
        assert board.wait(timeout=30) == 0
    finally:
        if board.poll() is None:
            board.kill()
    with open(os.path.join(drop_dir, "DOOR32.SYS"), "rb") as f:
        drop = f.read().split(b"\r\n")
    return said, echoed, rest, ended, drop


def main():
    failures = []
    for handover in ([], ["--duplicate"]):
        with tempfile.TemporaryDirectory() as drop_dir:
            said, echoed, rest, ended, drop = visit(drop_dir, handover)
            name = "duplicated" if handover else "inherited"
            for what, ok in (("the door's greeting", said.startswith(b"probe: the socket works as ")),
                             ("the echoed line", echoed == b"HELLO DOOR\r\n"),
                             ("nothing after it, then the close", rest == b""),
                             ("the door's exit", ended == "door exited 0"),
                             ("DOOR32.SYS: telnet, a handle", drop[0] == b"2" and drop[1].isdigit()
                              and len(drop) == 12 and drop[11] == b"")):
                if not ok:
                    failures.append("%s: %s (%r %r %r %r %r)" % (name, what, said, echoed, rest,
                                                                 ended, drop))
            print("%s: %s" % (name, said.decode().strip()))
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
