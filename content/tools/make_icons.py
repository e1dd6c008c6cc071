#!/usr/bin/env python3
"""Draws the UI's pictogram icons as white-on-transparent PNG files in content/sprites/icons (the sprite's
colour tints them): the speaker of the sound toggle and the vibrating phone of the vibration toggle.

Plain Python (zlib and struct): each pixel is covered by 4x4 samples of the shapes below, so edges are smooth
at any size the UI draws them. Run from anywhere; the files are committed, so the build does not need it."""
import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SIZE = 128
SAMPLES = 4


def write_png(path, size, alpha):
    """A white RGBA image whose alpha is alpha[y][x] (0..255), rows from the top."""
    raw = bytearray()
    for row in alpha:
        raw.append(0)  # no filter
        for a in row:
            raw += bytes((255, 255, 255, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(inside):
    """Coverage of the shape `inside(x, y)` (pixel units, y down) for every pixel."""
    rows = []
    step = 1.0 / SAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    hits += inside(px + (sx + 0.5) * step, py + (sy + 0.5) * step)
            row.append(round(255 * hits / (SAMPLES * SAMPLES)))
        rows.append(row)
    return rows


# --- shapes ----------------------------------------------------------------------------------------------

def rounded_box(x, y, x0, y0, x1, y1, r):
    cx, cy = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(x, y, points):
    """Even-odd rule."""
    inside = False
    n = len(points)
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


def arc(x, y, cx, cy, radius, width, centre_deg, half_span_deg):
    """A band `width` thick around a circle, over the angles centre ± half span (0 = right, y down), with
    round ends."""
    d = math.hypot(x - cx, y - cy)
    a = math.degrees(math.atan2(-(y - cy), x - cx))
    off = (a - centre_deg + 180) % 360 - 180
    if abs(off) <= half_span_deg:
        return abs(d - radius) <= width / 2
    for end in (centre_deg - half_span_deg, centre_deg + half_span_deg):
        ex = cx + radius * math.cos(math.radians(end))
        ey = cy - radius * math.sin(math.radians(end))
        if (x - ex) ** 2 + (y - ey) ** 2 <= (width / 2) ** 2:
            return True
    return False


def speaker(x, y):
    body = rounded_box(x, y, 14, 46, 44, 82, 5)
    cone = polygon(x, y, [(38, 48), (70, 20), (70, 108), (38, 80)])
    waves = arc(x, y, 70, 64, 22, 9, 0, 48) or arc(x, y, 70, 64, 42, 9, 0, 52)
    return body or cone or waves


def vibrating_phone(x, y):
    outer = rounded_box(x, y, 42, 14, 86, 114, 11)
    screen = rounded_box(x, y, 49, 24, 79, 94, 3)
    button = (x - 64) ** 2 + (y - 104) ** 2 <= 4.5 ** 2
    phone = outer and not screen and not button
    shakes = any(arc(x, y, 64, 64, r, 6, side, 22) for r in (34, 48) for side in (0, 180))
    return phone or shakes


def music_note(x, y):
    """Two beamed quavers: round heads, stems, the beam slanting up to the right."""
    heads = any(((x - cx) / 15) ** 2 + ((y - cy) / 11) ** 2 <= 1 for cx, cy in ((34, 96), (88, 86)))
    stems = (45 <= x <= 53 and 32 <= y <= 96) or (99 <= x <= 107 and 22 <= y <= 86)
    beam = polygon(x, y, [(45, 30), (107, 16), (107, 34), (45, 48)])
    return heads or stems or beam


def main():
    out = os.path.join(ROOT, "sprites", "icons")
    os.makedirs(out, exist_ok=True)
    for name, shape in (("speaker", speaker), ("vibrate", vibrating_phone), ("music", music_note)):
        write_png(os.path.join(out, name + ".png"), SIZE, render(shape))


if __name__ == "__main__":
    main()
