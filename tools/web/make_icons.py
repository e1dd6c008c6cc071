#!/usr/bin/env python3
"""Cuts the page's icons out of one of the game's own frames: the two fighters crossing swords at the start of
a match, drawn by the window at 1440x2560 (tools/web/make_icons.sh makes the frame). Needs Debian's
python3-pil. The icons are committed (apps/torvane/web/icons); run this only to draw them again.
    python3 tools/web/make_icons.py FRAME.png OUT_DIR"""
import sys

from PIL import Image

frame = Image.open(sys.argv[1]).convert("RGB")
out = sys.argv[2]
if frame.size != (1440, 2560):
    sys.exit(f"make_icons: the frame is {frame.size[0]}x{frame.size[1]}, not 1440x2560")


def cut(box, size, name):
    frame.crop(box).resize((size, size), Image.LANCZOS).save(f"{out}/{name}", optimize=True)


duel = (180, 700, 1180, 1700)     # both fighters, their blades crossed
cut(duel, 512, "icon-512.png")
cut(duel, 192, "icon-192.png")
cut(duel, 180, "apple-touch-icon.png")
# Maskable: the launcher may cut up to a circle of 80 % of the side, so the duel sits inside a wider frame.
cut((60, 580, 1300, 1820), 512, "icon-maskable-512.png")
helmet = (200, 760, 520, 1080)    # the player's helmet, which still reads at 32 pixels
cut(helmet, 32, "favicon-32.png")
cut(helmet, 48, "favicon-48.png")
