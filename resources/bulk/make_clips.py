#!/usr/bin/env python3
"""Draws the four looping progress clips (GIF) of the client. Run from this folder:
   python3 make_clips.py   -> ani101.gif ani102.gif ani103.gif ani104.gif
101: a letter flies from the computer to a phone (bulk sending)
102: a page travels from the web to the list (group download)
103: a ring of dots chasing round (web pages of the settings)
104: three dots rising in turn (waiting during the first start)"""
import math
import struct

PALETTE = [
    (255, 255, 255),  # 0 transparent
    (40, 40, 40),     # 1 outline
    (70, 110, 170),   # 2 blue
    (150, 185, 225),  # 3 light blue
    (250, 250, 245),  # 4 paper
    (230, 170, 40),   # 5 amber
    (120, 120, 120),  # 6 grey
    (200, 200, 200),  # 7 light grey
    (60, 150, 80),    # 8 green
    (175, 215, 180),  # 9 light green
    (95, 95, 95),     # 10 dark grey
    (220, 225, 235),  # 11 pale
]
while len(PALETTE) < 16:
    PALETTE.append((0, 0, 0))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, fill, line=1):
        self.rect(x0, y0, x1, y1, line)
        self.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)

    def circle(self, cx, cy, r, c):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.put(int(round(x0 + (x1 - x0) * t)), int(round(y0 + (y1 - y0) * t)), c)


def lzw(indices, min_size):
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    out, acc, nbits = bytearray(), 0, 0
    size = min_size + 1

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def fresh():
        return {bytes([i]): i for i in range(clear)}, eoi + 1

    table, nxt = fresh()
    emit(clear)
    w = b""
    for k in indices:
        wk = w + bytes([k])
        if wk in table:
            w = wk
            continue
        emit(table[w])
        if nxt >= (1 << size) and size < 12:
            size += 1
        if nxt < 4096:
            table[wk] = nxt
            nxt += 1
        else:
            emit(clear)
            table, nxt = fresh()
            size = min_size + 1
        w = bytes([k])
    if w:
        emit(table[w])
    emit(eoi)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_gif(path, frames, w, h, delay_cs):
    min_size = 4
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", w, h, 0x80 | (3 << 4) | (min_size - 1), 0, 0)
    for r, g, b in PALETTE:
        data += bytes([r, g, b])
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for f in frames:
        data += b"\x21\xF9\x04" + struct.pack("<BHBB", (2 << 2) | 1, delay_cs, 0, 0)
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        data += bytes([min_size])
        packed = lzw(f.px, min_size)
        for i in range(0, len(packed), 255):
            chunk = packed[i:i + 255]
            data += bytes([len(chunk)]) + chunk
        data += b"\x00"
    data += b"\x3B"
    with open(path, "wb") as fh:
        fh.write(data)


def computer(c, x, y):
    c.frame(x, y, x + 30, y + 22, 3)
    c.rect(x + 3, y + 3, x + 27, y + 19, 2)
    c.rect(x + 12, y + 22, x + 18, y + 26, 6)
    c.rect(x + 6, y + 26, x + 24, y + 29, 10)


def phone(c, x, y):
    c.frame(x, y, x + 16, y + 30, 10)
    c.rect(x + 2, y + 4, x + 14, y + 20, 9)
    for i in range(3):
        for j in range(2):
            c.rect(x + 3 + i * 4, y + 22 + j * 3, x + 5 + i * 4, y + 24 + j * 3, 7)


def letter(c, x, y):
    c.frame(x, y, x + 18, y + 12, 4)
    c.line(x, y, x + 9, y + 7, 1)
    c.line(x + 17, y, x + 9, y + 7, 1)


def globe(c, x, y):
    c.circle(x + 14, y + 14, 14, 1)
    c.circle(x + 14, y + 14, 13, 3)
    for dy in (-7, 0, 7):
        c.line(x + 3, y + 14 + dy, x + 25, y + 14 + dy, 2)
    c.line(x + 14, y + 1, x + 14, y + 27, 2)
    for t in range(0, 360, 6):
        a = math.radians(t)
        c.put(int(x + 14 + 6 * math.cos(a)), int(y + 14 + 13 * math.sin(a)), 2)


def card(c, x, y):
    c.frame(x, y, x + 26, y + 30, 4)
    for i in range(5):
        c.rect(x + 4, y + 5 + i * 5, x + 22, y + 7 + i * 5, 3 if i % 2 else 6)


def page(c, x, y):
    c.frame(x, y, x + 13, y + 16, 4)
    for i in range(3):
        c.rect(x + 3, y + 4 + i * 4, x + 10, y + 5 + i * 4, 6)


def travel_clip(left, right, item, w=240, h=40, steps=16):
    frames = []
    x0, x1 = 40, w - 40 - 18
    for s in range(steps):
        c = Canvas(w, h)
        left(c)
        right(c)
        for d in range(x0, x1 + 18, 8):
            c.rect(d, h // 2 - 1, d + 3, h // 2 + 1, 7)
        t = s / (steps - 1)
        item(c, int(x0 + (x1 - x0) * t), int(h // 2 - 6 - 6 * math.sin(math.pi * t)))
        frames.append(c)
    return frames


def spinner(size=32, dots=8):
    frames = []
    for s in range(dots):
        c = Canvas(size, size)
        for i in range(dots):
            a = 2 * math.pi * i / dots
            age = (s - i) % dots
            colour = 2 if age == 0 else 3 if age < 3 else 7
            c.circle(size / 2 + 11 * math.cos(a), size / 2 + 11 * math.sin(a), 3.2 if age == 0 else 2.6, colour)
        frames.append(c)
    return frames


def bouncing(w=64, h=24, steps=12):
    frames = []
    for s in range(steps):
        c = Canvas(w, h)
        for i in range(3):
            phase = (s / steps - i / 6.0) % 1.0
            lift = 8 * max(0.0, math.sin(2 * math.pi * phase))
            c.circle(14 + i * 18, h - 7 - lift, 5, 8 if lift > 4 else 9)
        frames.append(c)
    return frames


if __name__ == "__main__":
    write_gif("ani101.gif", travel_clip(lambda c: computer(c, 4, 5), lambda c: phone(c, 240 - 24, 5), letter),
              240, 40, 8)
    write_gif("ani102.gif", travel_clip(lambda c: globe(c, 4, 6), lambda c: card(c, 240 - 32, 5), page),
              240, 40, 8)
    write_gif("ani103.gif", spinner(), 32, 32, 10)
    write_gif("ani104.gif", bouncing(), 64, 24, 8)
