#!/usr/bin/env python3
"""Draws the small icons of the shell views and writes them into res/images/shell/.

The program carries these instead of asking the desktop's icon theme, whose
look-ups search the disk icon by icon and size by size. Run by hand after
changing the drawing; the outputs are committed and the build only reads them:

    python3 res/tools/draw_shell_icons.py

Writes images/shell/<name>-<N>.png, N = 16 and 32, for
    computer, home, drive, removable, network,   the tree's nodes (drive: a fixed
    optical, folder                              disk; removable: a stick or card)
    file, text, document, audio, image, video,   files, by kind
    archive, program

Standard library only, like draw_images.py, whose renderer and PNG writer it uses.
"""

import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from draw_images import RES, mix, png, render  # noqa: E402

SIZES = (16, 32)

# ---------------------------------------------------------------------------
# Shapes in a 16 x 16 design square; each is a function (u, v) -> bool.


def rect(x0, y0, x1, y1):
    return lambda u, v: x0 <= u < x1 and y0 <= v < y1


def circle(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 < r * r


def polygon(points):
    def inside(u, v):
        hit = False
        n = len(points)
        for i in range(n):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
            if (y0 > v) != (y1 > v):
                x = x0 + (v - y0) * (x1 - x0) / (y1 - y0)
                if u < x:
                    hit = not hit
        return hit
    return inside


def shrink_rect(x0, y0, x1, y1, w):
    return rect(x0 + w, y0 + w, x1 - w, y1 - w)


def edge_distance(points, u, v):
    best = float("inf")
    n = len(points)
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        dx, dy = x1 - x0, y1 - y0
        length = dx * dx + dy * dy
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((u - x0) * dx + (v - y0) * dy) / length))
        best = min(best, math.hypot(u - (x0 + t * dx), v - (y0 + t * dy)))
    return best


class Icon:
    """Layers painted in order; the last layer that covers a point wins."""

    def __init__(self):
        self.layers = []

    def fill(self, shape, colour):
        """colour: RGB, or a function (u, v) -> RGB."""
        self.layers.append((shape, colour if callable(colour) else (lambda u, v, c=colour: c)))

    def outlined_polygon(self, points, fill, line, width):
        inside = polygon(points)
        self.fill(inside, fill)
        self.layers.append((lambda u, v: inside(u, v) and edge_distance(points, u, v) < width,
                            lambda u, v: line))

    def outlined_rect(self, x0, y0, x1, y1, fill, line, width):
        self.outlined_polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], fill, line, width)

    def draw(self, size):
        scale = 16.0 / size

        def shade(x, y):
            u, v = x * scale, y * scale
            for shape, colour in reversed(self.layers):
                if shape(u, v):
                    return colour(u, v)
            return None
        return render(size, shade)


def vertical(top_colour, bottom_colour, top, bottom):
    return lambda u, v: mix(top_colour, bottom_colour, (v - top) / (bottom - top))


# ---------------------------------------------------------------------------
# The icons. width is one pixel of the image in design units.

OUTLINE = (72, 74, 84)


def computer(width):
    icon = Icon()
    icon.outlined_rect(1, 2, 15, 12, (88, 92, 102), OUTLINE, width)
    icon.fill(rect(2.5, 3.5, 13.5, 10.5), vertical((120, 176, 240), (44, 86, 176), 3.5, 10.5))
    icon.outlined_rect(6.5, 12, 9.5, 13.5, (130, 132, 142), OUTLINE, width)
    icon.outlined_rect(3.5, 13.5, 12.5, 15, (176, 178, 188), OUTLINE, width)
    return icon


def home(width):
    icon = Icon()
    icon.outlined_rect(3, 7.5, 13, 14.5, (246, 236, 210), (120, 84, 52), width)
    icon.outlined_polygon([(0.8, 8.6), (8, 1.4), (15.2, 8.6)], vertical((226, 96, 70), (172, 52, 36), 1.4, 8.6),
                          (118, 36, 24), width)
    icon.fill(rect(6.8, 10, 9.4, 14.5), (150, 96, 52))
    icon.outlined_rect(10.2, 9.4, 12.4, 11.6, (156, 204, 244), (120, 84, 52), width)
    return icon


def drive(width):
    icon = Icon()
    icon.outlined_polygon([(2.5, 4), (13.5, 4), (15, 7), (15, 12.5), (1, 12.5), (1, 7)],
                          vertical((228, 228, 234), (156, 158, 168), 4, 12.5), OUTLINE, width)
    icon.fill(lambda u, v: 1 + width <= u < 15 - width and 7 - width / 2 <= v < 7 + width / 2, (130, 132, 142))
    icon.fill(rect(3, 9.3, 10, 10.5), (104, 106, 116))
    icon.fill(circle(12.5, 9.9, 0.9), (60, 200, 84))
    return icon


def removable(width):
    """A memory stick: body, connector, a light."""
    icon = Icon()
    icon.outlined_rect(5.5, 0.8, 10.5, 5, (200, 202, 210), OUTLINE, width)
    icon.fill(rect(6.8, 2, 7.8, 3.2), (72, 74, 84))
    icon.fill(rect(8.2, 2, 9.2, 3.2), (72, 74, 84))
    icon.outlined_rect(3.5, 5, 12.5, 15.2, vertical((84, 140, 220), (36, 76, 160), 5, 15.2), OUTLINE, width)
    icon.fill(circle(8, 12.4, 1.0), (60, 200, 84))
    return icon


def network(width):
    """The drive on a cable to a network: a drive above a line with three taps."""
    icon = Icon()
    icon.outlined_polygon([(3, 1.5), (13, 1.5), (14.5, 4.2), (14.5, 9), (1.5, 9), (1.5, 4.2)],
                          vertical((228, 228, 234), (156, 158, 168), 1.5, 9), OUTLINE, width)
    icon.fill(rect(3.5, 6, 9.5, 7.1), (104, 106, 116))
    icon.fill(circle(12, 6.5, 0.9), (60, 200, 84))
    icon.fill(rect(7.4, 9, 8.6, 12.5), (44, 86, 176))
    icon.fill(rect(0.5, 12.5, 15.5, 13.7), (44, 86, 176))
    for x in (2.5, 13.5):
        icon.fill(rect(x - 0.6, 13.7, x + 0.6, 15.5), (44, 86, 176))
    return icon


def optical(width):
    """A disc in its drive."""
    icon = drive(width)
    icon.fill(circle(8, 6.4, 6), vertical((236, 238, 246), (176, 186, 210), 0.4, 12.4))
    icon.layers.append((lambda u, v: 5.6 ** 2 <= (u - 8) ** 2 + (v - 6.4) ** 2 < 6 ** 2, lambda u, v: OUTLINE))
    icon.fill(circle(8, 6.4, 1.6), (120, 122, 132))
    icon.fill(circle(8, 6.4, 0.8), (250, 250, 252))
    return icon


def folder(width):
    icon = Icon()
    icon.outlined_polygon([(1, 3), (6, 3), (7.3, 4.6), (15, 4.6), (15, 14), (1, 14)], (222, 170, 64),
                          (150, 108, 30), width)
    icon.outlined_polygon([(1, 6.4), (15, 6.4), (15, 14), (1, 14)],
                          vertical((252, 220, 120), (238, 188, 78), 6.4, 14), (150, 108, 30), width)
    return icon


PAGE = [(3, 1), (10, 1), (13, 4), (13, 15), (3, 15)]


def page(width):
    icon = Icon()
    icon.outlined_polygon(PAGE, vertical((255, 255, 255), (230, 232, 238), 1, 15), (112, 114, 126), width)
    icon.outlined_polygon([(10, 1), (10, 4), (13, 4)], (208, 210, 220), (112, 114, 126), width)
    return icon


def lines(icon, rows, colour=(150, 152, 164), x0=5, x1=11):
    for y in rows:
        icon.fill(rect(x0, y, x1, y + 1), colour)


def text(width):
    icon = page(width)
    lines(icon, (6, 8, 10, 12))
    return icon


def document(width):
    icon = page(width)
    icon.fill(rect(5, 5.5, 11, 7.5), (62, 112, 204))
    lines(icon, (9, 11, 13))
    return icon


def audio(width):
    icon = page(width)
    blue = (72, 92, 204)
    icon.fill(circle(7, 12, 1.7), blue)
    icon.fill(rect(7.9, 5.5, 8.9, 12), blue)
    icon.fill(polygon([(8.9, 5.5), (11.6, 7.2), (11.6, 8.6), (8.9, 7.0)]), blue)
    return icon


def image(width):
    icon = page(width)
    icon.fill(rect(4.5, 6, 11.5, 13.5), vertical((150, 200, 244), (206, 230, 250), 6, 11))
    icon.fill(polygon([(4.5, 13.5), (4.5, 11.2), (7, 9.2), (9.6, 11.6), (11.5, 10.4), (11.5, 13.5)]), (76, 160, 72))
    icon.fill(circle(9.8, 8, 1.1), (252, 206, 40))
    return icon


def video(width):
    icon = page(width)
    icon.fill(rect(4.5, 6, 11.5, 13.5), (48, 50, 60))
    for x in (5, 7, 9, 11 - 1):
        icon.fill(rect(x + 0.2, 6.5, x + 0.9, 7.3), (226, 226, 232))
        icon.fill(rect(x + 0.2, 12.2, x + 0.9, 13), (226, 226, 232))
    icon.fill(rect(5.5, 8, 10.5, 11.6), vertical((120, 170, 240), (60, 100, 190), 8, 11.6))
    return icon


def archive(width):
    icon = page(width)
    for i, y in enumerate(range(1, 10)):
        icon.fill(rect(7 + (i % 2), y + 0.15, 8 + (i % 2), y + 0.85), (120, 88, 48))
    icon.outlined_rect(6, 10, 10, 13.5, (214, 176, 104), (120, 88, 48), width)
    return icon


def program(width):
    icon = page(width)
    icon.fill(rect(4.5, 6, 11.5, 13.5), (40, 44, 54))
    green = (96, 222, 110)
    icon.fill(polygon([(5.4, 7.4), (8.2, 9.6), (5.4, 11.8), (5.4, 10.6), (6.9, 9.6), (5.4, 8.6)]), green)
    icon.fill(rect(8.4, 11, 10.6, 11.9), green)
    return icon


ICONS = {
    "computer": computer, "home": home, "drive": drive, "removable": removable,
    "network": network, "optical": optical, "folder": folder,
    "file": page, "text": text, "document": document, "audio": audio,
    "image": image, "video": video, "archive": archive, "program": program,
}


def main():
    folder_path = RES / "images" / "shell"
    folder_path.mkdir(parents=True, exist_ok=True)
    for name, make in ICONS.items():
        for size in SIZES:
            data = png(make(16.0 / size).draw(size))
            path = folder_path / f"{name}-{size}.png"
            path.write_bytes(data)
            print(f"{path.relative_to(RES.parent)}: {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
