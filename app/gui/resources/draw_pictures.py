#!/usr/bin/env python3
"""Draws the program's pictures as PNG files beside this script.

Every picture is made here from plain shapes, so nothing comes from another
program. Run it again after changing a drawing; the PNGs are kept in the
repository so that a build needs no Python.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # samples per pixel along each axis, for smooth edges


class Canvas:
    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(bg) for _ in range(w * h)]

    def _blend(self, x, y, color, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = color
        a = a / 255.0 * cover
        p = self.px[y * self.w + x]
        pa = p[3] / 255.0
        oa = a + pa * (1 - a)
        if oa <= 0:
            return
        for i, c in enumerate((r, g, b)):
            p[i] = round((c * a + p[i] * pa * (1 - a)) / oa)
        p[3] = round(oa * 255)

    def fill(self, inside, color, box=None):
        """Fills the points for which inside(x, y) holds (coordinates in pixels)."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                n = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            n += 1
                self._blend(x, y, color, n / (SS * SS))

    def rect(self, x0, y0, x1, y1, color):
        self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1, color, (x0, y0, x1, y1))

    def frame(self, x0, y0, x1, y1, t, color):
        self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1 and
                  not (x0 + t <= x < x1 - t and y0 + t <= y < y1 - t), color, (x0, y0, x1, y1))

    def ellipse(self, cx, cy, rx, ry, color):
        self.fill(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, color,
                  (cx - rx, cy - ry, cx + rx, cy + ry))

    def ring(self, cx, cy, r, t, color):
        self.fill(lambda x, y: r - t <= math.hypot(x - cx, y - cy) <= r, color,
                  (cx - r, cy - r, cx + r, cy + r))

    def polygon(self, pts, color):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c

        self.fill(inside, color, (min(xs), min(ys), max(xs) + 1, max(ys) + 1))

    def line(self, x0, y0, x1, y1, t, color):
        dx, dy = x1 - x0, y1 - y0
        ln = math.hypot(dx, dy)

        def inside(x, y):
            u = ((x - x0) * dx + (y - y0) * dy) / (ln * ln)
            u = max(0.0, min(1.0, u))
            return math.hypot(x - (x0 + u * dx), y - (y0 + u * dy)) <= t / 2

        self.fill(inside, color, (min(x0, x1) - t, min(y0, y1) - t, max(x0, x1) + t, max(y0, y1) + t))

    def disabled(self):
        """The greyed look of a disabled button: light grey with a white relief."""
        out = Canvas(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                a = self.px[y * self.w + x][3]
                if a > 96:
                    out._blend(x + 1, y + 1, (255, 255, 255, 255), 1.0)
        for y in range(self.h):
            for x in range(self.w):
                a = self.px[y * self.w + x][3]
                if a > 96:
                    out._blend(x, y, (128, 128, 128, 255), 1.0)
        return out

    def save(self, name):
        raw = b"".join(b"\x00" + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
                       for y in range(self.h))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(png)


BLACK = (0, 0, 0, 255)
NAVY = (24, 48, 120, 255)
BLUE = (40, 110, 210, 255)
GREEN = (30, 150, 60, 255)
RED = (200, 40, 40, 255)
YELLOW = (240, 200, 60, 255)
PAPER = (255, 255, 250, 255)
GREY = (192, 192, 192, 255)
DARK = (90, 90, 90, 255)
BROWN = (150, 100, 40, 255)


def sheet(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, PAPER)
    c.frame(x0, y0, x1, y1, 1, DARK)


def property_glyph():
    # A settings sheet with check marks.
    c = Canvas(16, 16)
    sheet(c, 2, 1, 14, 15)
    for y in (4, 8, 12):
        c.rect(4, y - 1, 6, y + 1, BLUE)
        c.rect(7, y - 0.5, 12, y + 0.5, DARK)
    return c


def start_glyph():
    # Two sheets with an arrow from one to the other: a conversion.
    c = Canvas(16, 16)
    sheet(c, 0, 1, 7, 10)
    sheet(c, 9, 6, 16, 15)
    c.line(4, 12, 9, 12, 1.6, GREEN)
    c.polygon([(8, 9), (12, 12), (8, 15)], GREEN)
    c.line(3, 4, 5, 4, 1, DARK)
    c.line(11, 9, 14, 9, 1, DARK)
    return c


def close_glyph():
    # An open door.
    c = Canvas(16, 16)
    c.rect(3, 1, 13, 15, BROWN)
    c.rect(4, 2, 12, 15, (60, 40, 20, 255))
    c.polygon([(4, 2), (10, 4), (10, 16), (4, 15)], (220, 170, 90, 255))
    c.ellipse(8.7, 9, 0.8, 0.8, YELLOW)
    return c


def folder_glyph():
    c = Canvas(16, 16)
    c.polygon([(1, 3), (6, 3), (7.5, 5), (15, 5), (15, 14), (1, 14)], (200, 160, 40, 255))
    c.polygon([(1, 7), (15, 7), (15, 14), (1, 14)], YELLOW)
    c.frame(1, 5, 15, 14, 1, BROWN)
    return c


def view_glyph():
    # A page with a magnifying glass over it.
    c = Canvas(16, 16)
    sheet(c, 1, 0, 11, 14)
    for y in (3, 5, 7):
        c.line(3, y, 9, y, 0.8, DARK)
    c.ellipse(10, 9.5, 3.4, 3.4, (200, 230, 255, 200))
    c.ring(10, 9.5, 3.6, 1.2, NAVY)
    c.line(12.4, 12, 15.2, 15.2, 2, NAVY)
    return c


def quill():
    # A quill pen writing a line, on grey.
    c = Canvas(110, 110, GREY)
    c.rect(12, 92, 98, 94, (40, 40, 40, 255))           # the paper's edge
    wave = [(14 + i, 88 - 4 * math.sin(i / 6.0)) for i in range(0, 44)]
    for (x0, y0), (x1, y1) in zip(wave, wave[1:]):      # the written line
        c.line(x0, y0, x1, y1, 2.2, NAVY)
    tip = (58, 88)
    top = (100, 8)
    # The vane: a curved feather along the shaft.
    pts = []
    for i in range(21):
        t = i / 20
        x = tip[0] + (top[0] - tip[0]) * t
        y = tip[1] + (top[1] - tip[1]) * t
        w = 14 * math.sin(math.pi * min(1.0, t * 1.15)) if t > 0.18 else 0
        pts.append((x - w * 0.75, y - w * 0.45))
    back = []
    for i in range(21):
        t = i / 20
        x = tip[0] + (top[0] - tip[0]) * t
        y = tip[1] + (top[1] - tip[1]) * t
        w = 9 * math.sin(math.pi * min(1.0, t * 1.15)) if t > 0.18 else 0
        back.append((x + w * 0.75, y + w * 0.45))
    c.polygon(pts + back[::-1], (250, 250, 245, 255))
    for i in range(5, 19):                               # barbs
        t = i / 20
        x = tip[0] + (top[0] - tip[0]) * t
        y = tip[1] + (top[1] - tip[1]) * t
        c.line(x, y, x - 10 * math.sin(math.pi * t), y - 2, 0.7, (170, 170, 160, 255))
    c.line(tip[0], tip[1], top[0], top[1], 1.6, (120, 100, 60, 255))   # the shaft
    c.polygon([(tip[0] - 1.5, tip[1] - 6), (tip[0] + 2.5, tip[1] - 4), tip], BLACK)  # the nib
    return c


def app_icon(size):
    # A log sheet and a mail envelope joined by a double arrow.
    c = Canvas(size, size)
    s = size / 48.0
    c.rect(2 * s, 2 * s, 46 * s, 46 * s, (40, 90, 170, 255))
    c.rect(4 * s, 4 * s, 44 * s, 44 * s, (70, 130, 215, 255))
    c.rect(7 * s, 7 * s, 24 * s, 30 * s, PAPER)
    for i in range(5):
        y = (11 + 4 * i) * s
        c.line(9 * s, y, 22 * s, y, 1.2 * s, DARK)
    c.rect(22 * s, 26 * s, 42 * s, 41 * s, PAPER)
    c.line(22 * s, 26 * s, 32 * s, 34 * s, 1.4 * s, DARK)
    c.line(42 * s, 26 * s, 32 * s, 34 * s, 1.4 * s, DARK)
    c.frame(22 * s, 26 * s, 42 * s, 41 * s, max(1, s), DARK)
    c.line(29 * s, 12 * s, 38 * s, 12 * s, 2 * s, YELLOW)
    c.polygon([(37 * s, 8 * s), (42 * s, 12 * s), (37 * s, 16 * s)], YELLOW)
    c.line(30 * s, 19 * s, 38 * s, 19 * s, 2 * s, YELLOW)
    c.polygon([(31 * s, 15 * s), (26 * s, 19 * s), (31 * s, 23 * s)], YELLOW)
    return c


def main():
    for name, draw in (("property", property_glyph), ("start", start_glyph), ("close", close_glyph),
                       ("browse", folder_glyph), ("view", view_glyph)):
        pic = draw()
        pic.save(name + ".png")
        pic.disabled().save(name + "_disabled.png")
    quill().save("quill.png")
    for size in (48, 128):
        app_icon(size).save("logwright_%d.png" % size)


if __name__ == "__main__":
    main()
