"""Runs DOS programs under DOSBox for the tests: a scratch drive C:, a batch file whose exit
code comes back through an IF ERRORLEVEL chain, callers over TCP through DOSBox's soft modem,
and an X display (Xvfb) where xdotool types the sysop's keys and Ctrl-F5 takes screenshots.

DOSBox's modem listens on every address of the machine; the tests therefore run in a network
namespace of their own (`unshare -n`), where only this process's loopback can reach it."""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77  # CTest's SKIP_RETURN_CODE for the DOS tests


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


def private_network(argv):
    """Runs this script again inside a network namespace of its own, its loopback up."""
    if os.environ.get("QUILLO_DOS_NETNS") == "1":
        try:
            up = subprocess.run(["ip", "link", "set", "lo", "up"]).returncode == 0
        except OSError:
            up = False
        if not up:
            log("cannot bring up the loopback of the test's own network (ip link); skipped")
            sys.exit(SKIP)
        return
    env = dict(os.environ, QUILLO_DOS_NETNS="1")
    for unshare in (["unshare", "-n"], ["unshare", "-rn"]):
        if shutil.which(unshare[0]) is None:
            break
        probe = subprocess.run(unshare + ["true"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        if probe.returncode == 0:
            os.execvpe(unshare[0], unshare + ["--", sys.executable] + argv, env)
    log("cannot make a network namespace of its own (unshare -n): DOSBox's modem would "
        "listen on every address; skipped")
    sys.exit(SKIP)


def wait_until(condition, timeout, step=0.05):
    """Polls condition() until it is true or the time is up; returns its last value."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= end:
            return value
        time.sleep(step)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def dos_lines(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def exit_code_batch(commands):
    """A batch file that runs the commands and writes the last one's exit code to EXIT.TXT.
    IF ERRORLEVEL n holds for every code of n and above: the chain goes from the top down."""
    lines = ["@echo off", "if exist EXIT.TXT del EXIT.TXT"] + list(commands)
    for code in range(255, -1, -1):
        lines.append("if errorlevel %d goto c%d" % (code, code))
    for code in range(255, -1, -1):
        lines += [":c%d" % code, "echo %d >EXIT.TXT" % code, "goto end"]
    lines.append(":end")
    return dos_lines(lines)


class Display:
    """An Xvfb display of its own, for DOSBox's window, xdotool and screenshots."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def env(self):
        return dict(os.environ, DISPLAY=self.name)

    def xdotool(self, *args, timeout=30):
        return subprocess.run(["xdotool"] + list(args), env=self.env(), capture_output=True,
                              text=True, timeout=timeout)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class DosBox:
    """One DOSBox run over a scratch drive C:."""

    runs = 0

    def __init__(self, drive, autoexec, serial=None, display=None, captures=None, cycles="auto"):
        self.drive = drive
        self.display = display
        self.captures = captures or os.path.join(drive, "..", "captures")
        os.makedirs(self.captures, exist_ok=True)
        DosBox.runs += 1
        self.conf = os.path.join(drive, "..", "dosbox-%d.conf" % DosBox.runs)
        self.log_path = os.path.join(drive, "..", "dosbox-%d.log" % DosBox.runs)
        serial_lines = []
        for number in range(1, 5):
            port = (serial or {}).get(number)
            serial_lines.append("serial%d=%s" % (
                number, "modem listenport:%d" % port if port else "disabled"))
        text = "\n".join([
            "[sdl]", "fullscreen=false", "output=surface", "autolock=false",
            "[dosbox]", "machine=svga_s3", "memsize=16", "captures=" + self.captures,
            "[render]", "frameskip=0", "aspect=false", "scaler=none",
            "[cpu]", "core=auto", "cputype=auto", "cycles=" + cycles,
            "[mixer]", "nosound=true", "[sblaster]", "sbtype=none", "[gus]", "gus=false",
            "[speaker]", "pcspeaker=false", "tandy=off", "disney=false",
            "[joystick]", "joysticktype=none",
            "[serial]"] + serial_lines + [
            "[dos]", "xms=true", "ems=false", "umb=true", "keyboardlayout=none",
            "[ipx]", "ipx=false",
            "[autoexec]", 'mount c "%s"' % os.path.abspath(drive), "c:"] + list(autoexec) +
            ["exit", ""])
        with open(self.conf, "w") as f:
            f.write(text)
        env = display.env() if display else dict(os.environ)
        env["SDL_AUDIODRIVER"] = "dummy"
        env["SDL_VIDEODRIVER"] = "x11" if display else "dummy"
        # SDL now and then finds no X display that has just started: start again then.
        for attempt in range(3):
            self.started = time.monotonic()
            self.log_file = open(self.log_path, "wb")
            self.process = subprocess.Popen(["dosbox", "-conf", self.conf], env=env,
                                            stdout=self.log_file, stderr=subprocess.STDOUT,
                                            stdin=subprocess.DEVNULL, start_new_session=True)
            if display is None:
                break
            wait_until(lambda: not self.running() or self.window(timeout=0), 30, 0.2)
            if self.running() or "Can't init SDL" not in self.log_text():
                break
            log("DOSBox found no display, attempt", attempt + 1, self.log_text()[-200:])
            self.log_file.close()

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout):
        """DOSBox's own end; None when it still runs after the timeout."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def read(self, name):
        """A file of drive C:, by its DOS name in any case; None when it is not there."""
        for entry in os.listdir(self.drive):
            if entry.upper() == name.upper():
                with open(os.path.join(self.drive, entry), "rb") as f:
                    return f.read()
        return None

    def exit_code(self):
        text = self.read("EXIT.TXT")
        return int(text.decode().strip()) if text and text.strip() else None

    def cpu_seconds(self):
        """DOSBox's processor time so far (user and system)."""
        with open("/proc/%d/stat" % self.process.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def window(self, timeout=60):
        """DOSBox's X window, once it has one."""
        def find():
            found = self.display.xdotool("search", "--pid", str(self.process.pid), "--class",
                                         "dosbox")
            ids = found.stdout.split()
            return ids[-1] if ids else None
        return find() if timeout <= 0 else wait_until(find, timeout, 0.2)

    def log_text(self):
        self.log_file.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("latin-1")

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log_file.close()


class Caller:
    """A caller on the soft modem's TCP port: what the door sends, what the caller types."""

    def __init__(self, port, timeout=60):
        end = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except OSError:
                if time.monotonic() >= end:
                    raise
                time.sleep(0.1)
        self.received = b""
        self.closed_by_far_end = False
        self._lock = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        self.sock.settimeout(None)
        while True:
            try:
                chunk = self.sock.recv(4096)
            except OSError:
                chunk = b""
            with self._lock:
                if not chunk:
                    self.closed_by_far_end = True
                    self._lock.notify_all()
                    return
                self.received += chunk
                self._lock.notify_all()

    def wait_for(self, text, timeout=60, start=0):
        """True once `text` (bytes or str in code page 437) has come at or after `start`."""
        if isinstance(text, str):
            text = text.encode("cp437")
        end = time.monotonic() + timeout
        with self._lock:
            while text not in self.received[start:]:
                left = end - time.monotonic()
                if left <= 0 or self.closed_by_far_end:
                    return text in self.received[start:]
                self._lock.wait(left)
            return True

    def wait_closed(self, timeout=60):
        end = time.monotonic() + timeout
        with self._lock:
            while not self.closed_by_far_end:
                left = end - time.monotonic()
                if left <= 0:
                    return False
                self._lock.wait(left)
            return True

    def type(self, text, delay=0.0):
        """Sends the keys; with a delay, one at a time, as a person types."""
        if isinstance(text, str):
            text = text.encode("cp437")
        if delay <= 0:
            self.sock.sendall(text)
            return
        for byte in text:
            self.sock.sendall(bytes([byte]))
            time.sleep(delay)

    def hang_up(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class Scratch:
    """A scratch directory holding drive C:, removed at the end unless QUILLO_DOS_KEEP is set."""

    def __init__(self, name):
        self.root = tempfile.mkdtemp(prefix="quillo-dos-%s-" % name)
        self.drive = os.path.join(self.root, "c")
        os.makedirs(self.drive)

    def put(self, dos_name, data):
        path = os.path.join(self.drive, *dos_name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("cp437"))

    def copy(self, source, dos_name):
        path = os.path.join(self.drive, *dos_name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copyfile(source, path)

    def close(self):
        if os.environ.get("QUILLO_DOS_KEEP"):
            log("kept", self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)
