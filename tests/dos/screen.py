"""Reads DOSBox's screenshots of the 80 x 25 text screen back as text: each 8 x 16 cell is
matched against the glyphs of a screenshot of all 256 characters (glyphs.c)."""

import os
import struct
import time
import zlib

from dosbox import wait_until

COLS, ROWS, CELL_W, CELL_H = 80, 25, 8, 16


def read_png(path):
    """(width, height, rows of pixels as tuples) for the 8-bit PNGs DOSBox writes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG: " + path)
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or interlace != 0 or colour_type not in (0, 2, 3, 6):
        raise ValueError("a PNG of a kind DOSBox does not write: " + path)
    per_pixel = {0: 1, 2: 3, 3: 1, 6: 4}[colour_type]
    raw = zlib.decompress(idat)
    stride = width * per_pixel
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - per_pixel] if i >= per_pixel else 0
            up = previous[i]
            corner = previous[i - per_pixel] if i >= per_pixel else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        if colour_type == 3:
            rows.append(tuple(palette[b] for b in line))
        else:
            rows.append(tuple(tuple(line[i:i + 3]) if per_pixel >= 3 else (line[i],) * 3
                              for i in range(0, stride, per_pixel)))
    return width, height, rows


def cells(path):
    """The screen's cells: for each row a list of (pixels of the cell row by row)."""
    width, height, rows = read_png(path)
    if (width, height) != (COLS * CELL_W, ROWS * CELL_H):
        raise ValueError("a %dx%d screenshot, not a 80 x 25 text screen" % (width, height))
    screen = []
    for r in range(ROWS):
        line = []
        for c in range(COLS):
            line.append([rows[r * CELL_H + y][c * CELL_W:(c + 1) * CELL_W] for y in range(CELL_H)])
        screen.append(line)
    return screen


def mask(cell, background):
    return tuple(tuple(1 if pixel != background else 0 for pixel in line) for line in cell)


# The blinking cursor covers a cell's bottom lines in some screenshots: a cell not found whole
# is looked up by its lines above the cursor.
TOP_LINES = 13


class Font:
    """The glyph of each character, from a screenshot of glyphs.c's screen."""

    def __init__(self, path):
        self.whole, self.top = {}, {}
        screen = cells(path)
        # Blanks are spaces, full cells full blocks, and so on: the first of equal glyphs
        # in this order is the one read.
        order = [0x20, 0xDB] + [n for n in range(32, 256) if n not in (0x20, 0xDB, 0xFF)] + \
            list(range(1, 32)) + [0x00, 0xFF]
        for n in order:
            cell = screen[n // COLS][n % COLS]
            m = mask(cell, (0, 0, 0))
            self.whole.setdefault(m, n)
            self.top.setdefault(m[:TOP_LINES], n)

    def known(self, cell, background):
        """The character when the cell shows one on this background, else None."""
        m = mask(cell, background)
        n = self.whole.get(m)
        return n if n is not None else self.top.get(m[:TOP_LINES])


BLACK = (0, 0, 0)


def read_cell(font, cell, row_background):
    """(character, foreground, background) of one cell. Two colours could be either way round
    (a lower half block is an upper one inverted): the row's background wins, then black."""
    inside = {}
    for pixels in cell:
        for pixel in pixels:
            inside[pixel] = inside.get(pixel, 0) + 1
    colours = sorted(inside, key=lambda c: (c != row_background, c != BLACK, -inside[c]))
    if len(colours) == 1:
        # One colour: a blank on the row's background or black, else a full block.
        only = colours[0]
        if only in (row_background, BLACK):
            return 0x20, only, only
        return 0xDB, only, row_background
    for background in colours:
        n = font.known(cell, background)
        if n is not None:
            foreground = max((c for c in colours if c != background), key=inside.get)
            return n, foreground, background
    return ord("?"), colours[1], colours[0]


class Screen:
    """A screenshot read as text: rows of code page 437 bytes, and each cell's colours."""

    def __init__(self, path, font):
        self.rows, self.colours = [], []
        for line in cells(path):
            counts = {}
            for cell in line:
                for pixels in cell:
                    for pixel in pixels:
                        counts[pixel] = counts.get(pixel, 0) + 1
            row_background = max(counts, key=counts.get)
            text, colours = bytearray(), []
            for cell in line:
                n, foreground, background = read_cell(font, cell, row_background)
                text.append(n)
                colours.append((foreground, background))
            self.rows.append(bytes(text))
            self.colours.append(colours)

    def row(self, number):
        """Row `number` (from 1) as text, trailing blanks removed."""
        return self.rows[number - 1].decode("cp437").rstrip()

    def text(self):
        return "\n".join(self.row(n) for n in range(1, ROWS + 1))

    def find(self, text):
        """(row, column) from 1 where text starts on the screen, or None."""
        for n in range(1, ROWS + 1):
            at = self.row(n).find(text)
            if at >= 0:
                return n, at + 1
        return None


def screenshot(box, timeout=30):
    """Has DOSBox write a screenshot (Ctrl-F5) and returns its path."""
    before = set(os.listdir(box.captures))
    window = box.window()
    if window is None:
        raise RuntimeError("DOSBox has no window")
    def written():
        new = [n for n in os.listdir(box.captures) if n.endswith(".png") and n not in before]
        if not new:
            return None
        path = os.path.join(box.captures, sorted(new)[-1])
        # Whole once its end is there.
        with open(path, "rb") as f:
            f.seek(0, 2)
            size = f.tell()
            f.seek(max(0, size - 8))
            return path if f.read().endswith(b"IEND\xaeB`\x82") else None

    # A key pressed before DOSBox's window takes keys is lost: pressed again now and then.
    end = time.monotonic() + timeout
    path = None
    while path is None and time.monotonic() < end:
        box.display.xdotool("windowfocus", "--sync", window)
        box.display.xdotool("key", "ctrl+F5")
        path = wait_until(written, 3, 0.1)
    if path is None:
        raise RuntimeError("no screenshot came")
    return path


def wait_for_screen(box, font, condition, timeout=60):
    """Screenshots until condition(screen) holds; the last screen read (or None)."""
    end = time.monotonic() + timeout
    last = None
    while True:
        last = Screen(screenshot(box), font)
        if condition(last) or time.monotonic() >= end:
            return last
        time.sleep(0.3)
