#!/usr/bin/env python3
"""Draws the interface sprites of the game into content/sprites/ui/.

Every sprite is a stack of flat shapes (circles, rounded boxes, thick lines, polygons) painted
in order, each anti-aliased by sampling a 4 x 4 grid inside every pixel. Nothing random is
used and the PNG writer stores no time stamp, so running the script again gives the same bytes.

    python3 tools/sprites/generate_ui_sprites.py [--out DIR] [--check]

--check compares the files with what the script would write and lists those that differ,
exiting with 1 if any does (for CI); nothing is written then.
Only the standard library is used.
"""

import argparse
import math
import os
import struct
import sys
import zlib

SUB = 4  # samples per pixel side
OFFSETS = [(i + 0.5) / SUB for i in range(SUB)]


def hex_colour(text, alpha=1.0):
    text = text.lstrip("#")
    return (int(text[0:2], 16) / 255.0, int(text[2:4], 16) / 255.0, int(text[4:6], 16) / 255.0, alpha)


# --- Shapes: each is (inside(x, y) -> bool, bounding box (x0, y0, x1, y1)) ----------------------

def circle(cx, cy, r):
    return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r_out, r_in):
    return (lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out,
            (cx - r_out, cy - r_out, cx + r_out, cy + r_out))


def rounded_box(x0, y0, x1, y1, r):
    def inside(x, y):
        qx = max(x0 + r - x, 0.0, x - (x1 - r))
        qy = max(y0 + r - y, 0.0, y - (y1 - r))
        if qx > 0.0 and qy > 0.0:
            return qx * qx + qy * qy <= r * r
        return x0 <= x <= x1 and y0 <= y <= y1
    return (inside, (x0, y0, x1, y1))


def rounded_frame(x0, y0, x1, y1, r, width):
    outer = rounded_box(x0, y0, x1, y1, r)[0]
    inner = rounded_box(x0 + width, y0 + width, x1 - width, y1 - width, max(r - width, 0.0))[0]
    return (lambda x, y: outer(x, y) and not inner(x, y), (x0, y0, x1, y1))


def box(x0, y0, x1, y1):
    return (lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, (x0, y0, x1, y1))


def line(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    half = width / 2.0

    def inside(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / length2
        t = min(1.0, max(0.0, t))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= half * half
    return (inside, (min(ax, bx) - half, min(ay, by) - half, max(ax, bx) + half, max(ay, by) + half))


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (inside, (min(xs), min(ys), max(xs), max(ys)))


def difference(a, b):
    return (lambda x, y: a[0](x, y) and not b[0](x, y), a[1])


# --- Painting ----------------------------------------------------------------------------

class Canvas:
    """Straight (not premultiplied) RGBA floats, row 0 at the top."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def paint(self, shape, colour):
        inside, (bx0, by0, bx1, by1) = shape
        r, g, b, a = colour
        x_from = max(0, int(math.floor(bx0)) - 1)
        x_to = min(self.width, int(math.ceil(bx1)) + 1)
        y_from = max(0, int(math.floor(by0)) - 1)
        y_to = min(self.height, int(math.ceil(by1)) + 1)
        total = SUB * SUB
        for y in range(y_from, y_to):
            for x in range(x_from, x_to):
                hits = 0
                for oy in OFFSETS:
                    for ox in OFFSETS:
                        if inside(x + ox, y + oy):
                            hits += 1
                if hits == 0:
                    continue
                src_a = a * hits / total
                px = self.pixels[y * self.width + x]
                dst_a = px[3]
                out_a = src_a + dst_a * (1.0 - src_a)
                if out_a <= 0.0:
                    continue
                for c, value in enumerate((r, g, b)):
                    px[c] = (value * src_a + px[c] * dst_a * (1.0 - src_a)) / out_a
                px[3] = out_a

    def png(self):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)  # no filter
            for x in range(self.width):
                for value in self.pixels[y * self.width + x]:
                    rows.append(max(0, min(255, int(round(value * 255.0)))))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
                chunk(b"IEND", b""))


# --- The palette ---------------------------------------------------------------------------

GOLD = hex_colour("#F5B800")
GOLD_DARK = hex_colour("#B07C00")
WHITE = (1.0, 1.0, 1.0, 1.0)
SLATE = hex_colour("#1C232C", 0.98)
SLATE_EDGE = hex_colour("#4F5D6E")
GREY = hex_colour("#6B7380")
GREY_DARK = hex_colour("#3A4048")
GREEN = hex_colour("#3DB04A")
GREEN_DARK = hex_colour("#2A7F34")
RED = hex_colour("#D8362E")
RED_DARK = hex_colour("#96231D")
BLUE = hex_colour("#2F7BD8")
BLUE_DARK = hex_colour("#1F5698")
BLACK = (0.0, 0.0, 0.0, 1.0)
LIGHT = (1.0, 1.0, 1.0, 0.55)


# --- The sprites ----------------------------------------------------------------------------

def dot_done():
    c = Canvas(48, 48)
    c.paint(circle(24, 24, 22), WHITE)
    c.paint(circle(24, 24, 18), GOLD)
    c.paint(line(15, 25, 21, 31, 4.5), WHITE)
    c.paint(line(21, 31, 33, 17, 4.5), WHITE)
    return c


def dot_ahead():
    c = Canvas(48, 48)
    c.paint(circle(24, 24, 22), hex_colour("#20262E", 0.85))
    c.paint(ring(24, 24, 22, 18), GREY)
    return c


def slot(selected):
    c = Canvas(256, 160)
    c.paint(rounded_box(2, 2, 254, 158, 22), hex_colour("#2A3440", 0.95) if not selected else hex_colour("#3A3420", 0.95))
    c.paint(rounded_frame(2, 2, 254, 158, 22, 8 if selected else 4), GOLD if selected else SLATE_EDGE)
    return c


def panel(width, height, radius):
    c = Canvas(width, height)
    c.paint(rounded_box(1, 1, width - 1, height - 1, radius), SLATE)
    c.paint(rounded_frame(1, 1, width - 1, height - 1, radius, 3), SLATE_EDGE)
    return c


def button(fill, shade):
    c = Canvas(320, 112)
    c.paint(rounded_box(2, 8, 318, 110, 34), shade)
    c.paint(rounded_box(2, 2, 318, 100, 34), fill)
    c.paint(rounded_box(18, 10, 302, 34, 12), (1.0, 1.0, 1.0, 0.18))
    return c


def round_button(fill, shade):
    c = Canvas(128, 128)
    c.paint(circle(64, 68, 60), shade)
    c.paint(circle(64, 62, 60), fill)
    return c


def bar(fill):
    c = Canvas(512, 48)
    c.paint(rounded_box(2, 2, 510, 46, 22), fill)
    if fill is not GREY_DARK:
        c.paint(rounded_box(14, 8, 498, 18, 5), (1.0, 1.0, 1.0, 0.25))
    return c


def rifle(kind):
    """A rifle seen from the side, muzzle to the right, in white (the interface tints it)."""
    c = Canvas(512, 160)
    shade = (0.82, 0.84, 0.86, 1.0)
    # Stock and grip.
    c.paint(polygon([(18, 78), (150, 70), (170, 92), (150, 104), (60, 112), (22, 128)]), WHITE)
    c.paint(polygon([(150, 92), (188, 92), (176, 134), (156, 134)]), WHITE)
    # Receiver and fore-end.
    c.paint(rounded_box(140, 66, 330, 96, 8), WHITE)
    c.paint(rounded_box(300, 76, 380 if kind != 3 else 360, 96, 6), shade)
    # Barrel.
    barrel_end = {1: 470, 2: 488, 3: 500}[kind]
    c.paint(box(330, 72, barrel_end, 82), WHITE)
    # Trigger guard and trigger.
    c.paint(ring(196, 100, 16, 11), WHITE)
    c.paint(line(196, 94, 192, 108, 4), WHITE)
    # Bolt handle.
    c.paint(line(230, 70, 246, 52, 6), WHITE)
    c.paint(circle(247, 50, 6), WHITE)
    # Scope with its rings.
    scope_len = {1: (190, 320), 2: (180, 350), 3: (176, 352)}[kind]
    thick = {1: 12, 2: 15, 3: 14}[kind]
    c.paint(rounded_box(scope_len[0], 40 - thick, scope_len[1], 40 + thick, thick), WHITE)
    c.paint(rounded_box(scope_len[0] - 12, 40 - thick - 5, scope_len[0] + 14, 40 + thick + 5, 6), shade)
    c.paint(rounded_box(scope_len[1] - 14, 40 - thick - 5, scope_len[1] + 12, 40 + thick + 5, 6), shade)
    c.paint(box(scope_len[0] + 30, 40 + thick, scope_len[0] + 44, 66), WHITE)
    c.paint(box(scope_len[1] - 50, 40 + thick, scope_len[1] - 36, 66), WHITE)
    if kind == 1:
        # A plain hunting rifle: magazine well only.
        c.paint(rounded_box(250, 92, 282, 110, 4), shade)
    if kind == 2:
        # Box magazine and a bipod.
        c.paint(polygon([(246, 94), (286, 94), (282, 134), (254, 134)]), WHITE)
        c.paint(line(372, 96, 350, 150, 7), WHITE)
        c.paint(line(378, 96, 400, 150, 7), WHITE)
    if kind == 3:
        # Heavy barrel with a muzzle brake, long magazine and a cheek rest.
        c.paint(box(330, 70, 440, 84), WHITE)
        c.paint(rounded_box(470, 64, 506, 90, 5), WHITE)
        c.paint(box(478, 70, 484, 84), shade)
        c.paint(box(490, 70, 496, 84), shade)
        c.paint(polygon([(240, 94), (292, 94), (288, 146), (246, 146)]), WHITE)
        c.paint(rounded_box(40, 62, 130, 74, 5), shade)
    return c


def bullet(armed):
    c = Canvas(24, 64)
    if armed:
        c.paint(polygon([(4, 22), (12, 2), (20, 22)]), hex_colour("#C98A4B"))
        c.paint(rounded_box(3, 20, 21, 62, 3), GOLD)
        c.paint(box(3, 54, 21, 57), GOLD_DARK)
    else:
        c.paint(difference(rounded_box(3, 20, 21, 62, 3), rounded_box(6, 23, 18, 59, 2)), GREY)
    return c


def icon_enemy():
    c = Canvas(64, 64)
    c.paint(circle(32, 22, 12), WHITE)
    c.paint(polygon([(10, 60), (14, 40), (24, 34), (40, 34), (50, 40), (54, 60)]), WHITE)
    c.paint(ring(32, 32, 30, 26), RED)
    c.paint(box(30, 0, 34, 12), RED)
    c.paint(box(30, 52, 34, 64), RED)
    c.paint(box(0, 30, 12, 34), RED)
    c.paint(box(52, 30, 64, 34), RED)
    return c


def icon_heart():
    c = Canvas(64, 64)
    c.paint(circle(21, 23, 14), RED)
    c.paint(circle(43, 23, 14), RED)
    c.paint(polygon([(8, 28), (56, 28), (32, 58)]), RED)
    c.paint(circle(18, 19, 5), (1.0, 1.0, 1.0, 0.45))
    return c


def icon_coin():
    c = Canvas(64, 64)
    c.paint(circle(32, 32, 29), GOLD_DARK)
    c.paint(circle(32, 30, 27), GOLD)
    c.paint(ring(32, 30, 21, 17), GOLD_DARK)
    c.paint(box(29, 19, 35, 41), GOLD_DARK)
    return c


def damage_arrow():
    c = Canvas(128, 128)
    c.paint(polygon([(64, 4), (100, 52), (76, 46), (76, 70), (52, 70), (52, 46), (28, 52)]), hex_colour("#FF3B30", 0.95))
    return c


def reticle():
    """The scope: dark outside the lens, a thin cross with thicker outer posts and range dots."""
    size = 512
    c = Canvas(size, size)
    centre = size / 2.0
    c.paint(difference(box(0, 0, size, size), circle(centre, centre, 250)), BLACK)
    c.paint(ring(centre, centre, 252, 240), hex_colour("#101010"))
    c.paint(box(centre - 1.2, 12, centre + 1.2, size - 12), BLACK)
    c.paint(box(12, centre - 1.2, size - 12, centre + 1.2), BLACK)
    for a, b in ((12, 150), (size - 150, size - 12)):
        c.paint(box(centre - 5, a, centre + 5, b), BLACK)
        c.paint(box(a, centre - 5, b, centre + 5), BLACK)
    for step in (1, 2, 3):
        offset = step * 30
        for dx, dy in ((offset, 0), (-offset, 0), (0, offset), (0, -offset)):
            c.paint(circle(centre + dx, centre + dy, 3.2), BLACK)
    c.paint(circle(centre, centre, 2.2), hex_colour("#E02020"))
    return c


def small_aim():
    c = Canvas(32, 32)
    c.paint(ring(16, 16, 10, 7.5), WHITE)
    c.paint(circle(16, 16, 2.5), WHITE)
    return c


def fire_button():
    c = Canvas(192, 192)
    c.paint(circle(96, 100, 90), RED_DARK)
    c.paint(circle(96, 94, 90), RED)
    c.paint(ring(96, 94, 52, 44), WHITE)
    c.paint(box(92, 28, 100, 70), WHITE)
    c.paint(box(92, 118, 100, 160), WHITE)
    c.paint(box(30, 90, 72, 98), WHITE)
    c.paint(box(120, 90, 162, 98), WHITE)
    c.paint(circle(96, 94, 6), WHITE)
    return c


def kill_marker():
    """Four ticks around the crosshair, the hit marker of a kill."""
    c = Canvas(128, 128)
    for (ax, ay, bx, by) in ((30, 30, 50, 50), (98, 30, 78, 50), (30, 98, 50, 78), (98, 98, 78, 78)):
        c.paint(line(ax, ay, bx, by, 9), hex_colour("#FF3B30"))
    return c


def hit_marker():
    """Four short white ticks close around the crosshair: a hit that did not kill."""
    c = Canvas(96, 96)
    for (ax, ay, bx, by) in ((26, 26, 38, 38), (70, 26, 58, 38), (26, 70, 38, 58), (70, 70, 58, 58)):
        c.paint(line(ax, ay, bx, by, 6), WHITE)
    return c


def vignette():
    """A red glow at the screen's edges, clear in the middle, stretched over the whole view."""
    size = 128
    c = Canvas(size, size)
    r, g, b, _ = hex_colour("#C0140C")
    for y in range(size):
        for x in range(size):
            # Distance from the centre as a share of the way to the edge, rounder than a box.
            dx = abs((x + 0.5) / size * 2.0 - 1.0)
            dy = abs((y + 0.5) / size * 2.0 - 1.0)
            d = (dx ** 3 + dy ** 3) ** (1.0 / 3.0)
            t = max(0.0, min(1.0, (d - 0.55) / 0.45))
            c.pixels[y * size + x] = [r, g, b, t * t * 0.85]
    return c


def rotate_device():
    """A phone held upright with a curved arrow turning it onto its side."""
    c = Canvas(150, 260)
    c.paint(rounded_box(38, 40, 112, 170, 12), WHITE)
    c.paint(rounded_box(46, 54, 104, 152, 4), SLATE)
    c.paint(circle(75, 161, 4), SLATE)
    # The arrow: a ring segment round the phone's right side, its head at the bottom.
    def arc(x, y):
        dx, dy = x - 75, y - 105
        r = math.hypot(dx, dy)
        a = math.degrees(math.atan2(dy, dx))
        return 62 <= r <= 72 and -65 <= a <= 55
    c.paint((arc, (75, 30, 150, 180)), GOLD)
    c.paint(polygon([(128, 178), (104, 172), (124, 150)]), GOLD)
    return c


def icon_close():
    c = Canvas(64, 64)
    c.paint(line(16, 16, 48, 48, 9), WHITE)
    c.paint(line(48, 16, 16, 48, 9), WHITE)
    return c


def switch(on):
    c = Canvas(128, 64)
    c.paint(rounded_box(2, 6, 126, 58, 26), GREEN if on else GREY_DARK)
    c.paint(circle(96 if on else 32, 32, 22), WHITE)
    return c


def icon_sound():
    c = Canvas(64, 64)
    c.paint(box(8, 24, 20, 40), WHITE)
    c.paint(polygon([(18, 24), (34, 10), (34, 54), (18, 40)]), WHITE)
    c.paint(difference(ring(34, 32, 16, 11), box(0, 0, 38, 64)), WHITE)
    c.paint(difference(ring(34, 32, 27, 22), box(0, 0, 40, 64)), WHITE)
    return c


def icon_vibration():
    c = Canvas(64, 64)
    c.paint(difference(rounded_box(20, 6, 44, 58, 5), rounded_box(24, 12, 40, 50, 2)), WHITE)
    c.paint(circle(32, 54, 2), WHITE)
    for x in (12, 52):
        c.paint(line(x, 18, x - 4 if x < 32 else x + 4, 26, 3.5), WHITE)
        c.paint(line(x - 4 if x < 32 else x + 4, 26, x, 34, 3.5), WHITE)
        c.paint(line(x, 34, x - 4 if x < 32 else x + 4, 42, 3.5), WHITE)
    return c


def icon_pause():
    c = Canvas(64, 64)
    c.paint(rounded_box(16, 12, 28, 52, 3), WHITE)
    c.paint(rounded_box(36, 12, 48, 52, 3), WHITE)
    return c


def icon_play():
    c = Canvas(64, 64)
    c.paint(polygon([(20, 10), (54, 32), (20, 54)]), WHITE)
    return c


def icon_settings():
    """A gear: a ring with eight teeth around a hole."""
    c = Canvas(64, 64)
    teeth = []
    for i in range(8):
        angle = i * math.pi / 4.0
        dx, dy = math.cos(angle), math.sin(angle)
        px, py = -dy, dx
        teeth.append(polygon([(32 + dx * 18 + px * 6, 32 + dy * 18 + py * 6), (32 + dx * 29 + px * 4.5, 32 + dy * 29 + py * 4.5),
                              (32 + dx * 29 - px * 4.5, 32 + dy * 29 - py * 4.5), (32 + dx * 18 - px * 6, 32 + dy * 18 - py * 6)]))
    for tooth in teeth:
        c.paint(tooth, WHITE)
    c.paint(ring(32, 32, 22, 9), WHITE)
    return c


def icon_minus():
    c = Canvas(64, 64)
    c.paint(rounded_box(12, 27, 52, 37, 3), WHITE)
    return c


def icon_plus():
    c = Canvas(64, 64)
    c.paint(rounded_box(12, 27, 52, 37, 3), WHITE)
    c.paint(rounded_box(27, 12, 37, 52, 3), WHITE)
    return c


def arrow(direction):
    c = Canvas(64, 64)
    if direction == "left":
        c.paint(polygon([(8, 32), (36, 8), (36, 22), (56, 22), (56, 42), (36, 42), (36, 56)]), (1.0, 1.0, 1.0, 0.85))
    else:
        c.paint(polygon([(56, 32), (28, 8), (28, 22), (8, 22), (8, 42), (28, 42), (28, 56)]), (1.0, 1.0, 1.0, 0.85))
    return c


def star_burst():
    """The glow behind the rifle in the new-rifle window."""
    c = Canvas(256, 256)
    for i in range(12):
        angle = i * math.pi / 6.0
        a1, a2 = angle - 0.12, angle + 0.12
        c.paint(polygon([(128, 128), (128 + 130 * math.cos(a1), 128 + 130 * math.sin(a1)),
                         (128 + 130 * math.cos(a2), 128 + 130 * math.sin(a2))]), (1.0, 0.85, 0.2, 0.35))
    c.paint(circle(128, 128, 70), (1.0, 0.9, 0.4, 0.35))
    return c


SPRITES = {
    "dot_done.png": dot_done,
    "dot_ahead.png": dot_ahead,
    "slot_default.png": lambda: slot(False),
    "slot_selected.png": lambda: slot(True),
    "panel.png": lambda: panel(256, 256, 28),
    "panel_wide.png": lambda: panel(512, 256, 28),
    "panel_tall.png": lambda: panel(256, 384, 28),
    "button_green.png": lambda: button(GREEN, GREEN_DARK),
    "button_red.png": lambda: button(RED, RED_DARK),
    "button_blue.png": lambda: button(BLUE, BLUE_DARK),
    "button_round.png": lambda: round_button(BLUE, BLUE_DARK),
    "button_round_red.png": lambda: round_button(RED, RED_DARK),
    "bar_back.png": lambda: bar(GREY_DARK),
    "bar_fill.png": lambda: bar(GOLD),
    "rifle_1.png": lambda: rifle(1),
    "rifle_2.png": lambda: rifle(2),
    "rifle_3.png": lambda: rifle(3),
    "bullet_armed.png": lambda: bullet(True),
    "bullet_used.png": lambda: bullet(False),
    "icon_enemy.png": icon_enemy,
    "icon_heart.png": icon_heart,
    "icon_coin.png": icon_coin,
    "icon_close.png": icon_close,
    "kill_marker.png": kill_marker,
    "hit_marker.png": hit_marker,
    "vignette.png": vignette,
    "rotate_device.png": rotate_device,
    "icon_sound.png": icon_sound,
    "icon_vibration.png": icon_vibration,
    "icon_pause.png": icon_pause,
    "icon_play.png": icon_play,
    "icon_settings.png": icon_settings,
    "icon_minus.png": icon_minus,
    "icon_plus.png": icon_plus,
    "damage_arrow.png": damage_arrow,
    "reticle.png": reticle,
    "small_aim.png": small_aim,
    "fire_button.png": fire_button,
    "switch_on.png": lambda: switch(True),
    "switch_off.png": lambda: switch(False),
    "arrow_left.png": lambda: arrow("left"),
    "arrow_right.png": lambda: arrow("right"),
    "star_burst.png": star_burst,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "content", "sprites", "ui"))
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    out = os.path.normpath(args.out)
    os.makedirs(out, exist_ok=True)
    stale = []
    for name in sorted(SPRITES):
        data = SPRITES[name]().png()
        path = os.path.join(out, name)
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
            continue
        temporary = path + ".tmp"
        with open(temporary, "wb") as f:
            f.write(data)
        os.replace(temporary, path)
        print("wrote", os.path.relpath(path))
    if stale:
        print("out of date:", ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
