#!/usr/bin/env python3
"""Draws Trovella's button pictures and icons into this folder.

Plain Python, no extra packages. Every file is written as PNG data under the
name the program asks for (the program reads pictures by their content, so the
".tiff" and ".jpg" names hold PNG too). Masks: black opaque, white transparent.

Run:  python3 resources/pictures-generator.py [output folder]
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # subsamples per pixel side


def write_png(path, width, height, rows, grey=False):
    """rows: list of rows, each a list of (r, g, b) tuples or grey ints."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            if grey:
                raw.append(px)
            else:
                raw.extend(px)
    colour_type = 0 if grey else 2

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Canvas:
    def __init__(self, w, h, colour=(255, 255, 255)):
        self.w, self.h = w, h
        self.px = [[colour for _ in range(w)] for _ in range(h)]

    def coverage(self, x, y, inside):
        n = 0
        for i in range(SS):
            for j in range(SS):
                if inside(x + (i + 0.5) / SS, y + (j + 0.5) / SS):
                    n += 1
        return n / (SS * SS)

    def fill(self, inside, colour):
        """colour: (r,g,b) or a function (x, y) -> (r,g,b)."""
        for y in range(self.h):
            for x in range(self.w):
                a = self.coverage(x, y, inside)
                if a <= 0:
                    continue
                c = colour(x, y) if callable(colour) else colour
                old = self.px[y][x]
                self.px[y][x] = tuple(round(o * (1 - a) + n * a) for o, n in zip(old, c))

    def save(self, path):
        write_png(path, self.w, self.h, self.px)


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def gear(cx, cy, body, teeth_r, hole, teeth=8):
    def inside(x, y):
        dx, dy = x - cx, y - cy
        r = math.hypot(dx, dy)
        if r < hole:
            return False
        if r <= body:
            return True
        return r <= teeth_r and math.cos(teeth * math.atan2(dy, dx)) > 0.25
    return inside


BUTTON_W, BUTTON_H = 24, 22
OUTLINE = rounded_rect(0, 0, BUTTON_W, BUTTON_H, 3)
INNER = rounded_rect(1, 1, BUTTON_W - 1, BUTTON_H - 1, 2)
PLUS = union(rect(7, 10, 17, 12), rect(11, 6, 13, 16))
MINUS = rect(7, 10, 17, 12)
GEAR = gear(12, 11, 4.2, 6.2, 1.8)

LOOKS = {
    # state: (border, gradient top, gradient bottom, glyph)
    "normal": ((138, 138, 138), (253, 253, 253), (226, 226, 226), (64, 64, 64)),
    "pressed": ((110, 110, 110), (196, 196, 196), (170, 170, 170), (24, 24, 24)),
    "disabled": ((178, 178, 178), (250, 250, 250), (236, 236, 236), (176, 176, 176)),
}


def button(glyph, look):
    border, top, bottom, ink = LOOKS[look]
    c = Canvas(BUTTON_W, BUTTON_H)
    c.fill(OUTLINE, border)

    def gradient(x, y):
        t = y / (BUTTON_H - 1)
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    c.fill(INNER, gradient)
    c.fill(glyph, ink)
    return c


def mask_of(shape, w, h):
    m = Canvas(w, h, (255, 255, 255))
    m.fill(shape, (0, 0, 0))
    return [[p[0] for p in row] for row in m.px]


def main(out):
    glyphs = {"Add": PLUS, "Remove": MINUS, "Action": GEAR}
    names = {
        "Add": [("normal", "AddImage.tiff", "Add_mask.jpg"),
                ("pressed", "Add_Pressed.tiff", "Add_Pressed_mask.jpg"),
                ("disabled", "Add_Disabled.tiff", "Add_Disabled_mask.jpg")],
        "Remove": [("normal", "RemoveImage.tiff", "Remove_mask.jpg"),
                   ("pressed", "Remove_Pressed.tiff", "Remove_Pressed_mask.jpg"),
                   ("disabled", "Remove_Disabled.tiff", "Remove_Disabled_mask.jpg")],
        "Action": [("normal", "ActionImage.tiff", "Action_mask.jpg"),
                   ("pressed", "Action_Pressed.tiff", "Action_Pressed_mask.jpg")],
    }
    button_mask = mask_of(OUTLINE, BUTTON_W, BUTTON_H)
    for kind, states in names.items():
        for look, picture, mask in states:
            button(glyphs[kind], look).save(os.path.join(out, picture))
            write_png(os.path.join(out, mask), BUTTON_W, BUTTON_H, button_mask, grey=True)

    # The program's icon: a green disc with a compass star on a pure white
    # background (white is not drawn); the star is off-white so that it stays.
    icon = Canvas(100, 100)
    icon.fill(lambda x, y: math.hypot(x - 50, y - 50) <= 46, (27, 94, 32))
    icon.fill(lambda x, y: 38 <= math.hypot(x - 50, y - 50) <= 41, (129, 199, 132))

    def star(x, y):
        dx, dy = abs(x - 50), abs(y - 50)
        return dx / 7 + dy / 34 <= 1 or dx / 34 + dy / 7 <= 1
    icon.fill(star, (250, 248, 235))
    icon.fill(lambda x, y: math.hypot(x - 50, y - 50) <= 5, (198, 40, 40))
    icon.save(os.path.join(out, "sml trovella icon.png"))

    # Library-pane icons: a page with lines (plain list) or with a gear (smart list).
    page = rounded_rect(2, 1, 14, 15, 1.5)
    page_inner = rounded_rect(3, 2, 13, 14, 1)
    plain = Canvas(16, 16)
    plain.fill(page, (58, 104, 168))
    plain.fill(page_inner, (221, 234, 250))
    for y in (5, 8, 11):
        plain.fill(rect(5, y, 11, y + 1), (58, 104, 168))
    plain.save(os.path.join(out, "playlist_icon.PNG"))

    smart = Canvas(16, 16)
    smart.fill(page, (112, 72, 168))
    smart.fill(page_inner, (236, 226, 248))
    smart.fill(gear(8, 8, 3.0, 4.4, 1.2, teeth=6), (112, 72, 168))
    smart.save(os.path.join(out, "smartplaylist_icon.png"))

    write_png(os.path.join(out, "playlist_icon_mask.PNG"), 16, 16, mask_of(page, 16, 16), grey=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
