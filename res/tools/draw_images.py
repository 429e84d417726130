#!/usr/bin/env python3
"""Draws Vantrel's icon and medium images and writes them into res/.

Run by hand after changing the drawing; the outputs are committed and the
build only reads them:

    python3 res/tools/draw_images.py

Writes
    Vantrel.ico                 the disc icon, eight images (16 and 256 colours
                                with AND masks, 32-bit with alpha)
    images/disc-<N>.png         the 32-bit disc, N = 16, 32, 48, 128, 256
    images/medium-disc.png      16 x 16 medium image: a disc
    images/medium-flash.png     16 x 16 medium image: a flash device

Standard library only, so it runs on any Python 3.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

RES = Path(__file__).resolve().parent.parent

# ---------------------------------------------------------------------------
# Colours


def mix(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


LAVENDER = (214, 210, 234)      # pale silver-lavender surface
LAVENDER_DEEP = (188, 184, 214)  # the surface away from the light
WHITE = (255, 255, 255)
RIM = (150, 148, 164)           # darker grey rim
RIM_EDGE = (112, 110, 126)
PINK = (242, 184, 204)          # soft pink ring
PINK_EDGE = (218, 150, 176)
HUB = (86, 86, 94)              # dark-grey hub
HUB_EDGE = (58, 58, 66)

# The 16-colour icons use the standard 16-colour palette of the system.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
V_BLACK, V_GREY, V_SILVER, V_GREEN, V_YELLOW, V_CYAN, V_WHITE = 0, 8, 7, 10, 11, 14, 15

# ---------------------------------------------------------------------------
# Disc geometry, in pixels of an image of the given size.


class Disc:
    def __init__(self, size):
        self.size = size
        self.c = size / 2.0
        self.r_out = size / 2.0 - (0.15 if size <= 16 else 0.25 + size / 256.0)
        s = self.r_out
        # Small images get relatively wider inner rings, or they vanish.
        if size <= 16:
            self.r_hole, self.r_hub, self.r_pink, self.r_rim = 1.45, 2.5, 3.5, s - 1.0
        elif size <= 32:
            self.r_hole, self.r_hub, self.r_pink, self.r_rim = 2.1, 3.8, 5.6, s - 1.3
        else:
            self.r_hole = 0.13 * s
            self.r_hub = 0.24 * s
            self.r_pink = 0.36 * s
            self.r_rim = s - max(1.6, 0.06 * s)

    def polar(self, x, y):
        dx, dy = x - self.c, y - self.c
        r = math.hypot(dx, dy)
        # Screen angle, counter-clockwise from the right with y pointing down.
        a = math.atan2(-dy, dx)
        return r, a


def reflection(a, width=7.0):
    """Strength of the two white reflection sectors (upper left, lower right)."""
    w = abs(math.cos(a - math.radians(135.0)))
    return w ** width


def disc_colour(d, x, y):
    """Straight RGBA (alpha 0 or 1) of the full-colour disc at a point."""
    r, a = d.polar(x, y)
    if r >= d.r_out or r < d.r_hole:
        return None
    if r >= d.r_rim:
        t = (r - d.r_rim) / max(1e-6, d.r_out - d.r_rim)
        return mix(RIM, RIM_EDGE, t * t)
    if r < d.r_hub:
        t = (r - d.r_hole) / max(1e-6, d.r_hub - d.r_hole)
        return mix(HUB_EDGE, HUB, min(1.0, t * 2.5))
    if r < d.r_pink:
        t = (r - d.r_hub) / max(1e-6, d.r_pink - d.r_hub)
        return mix(PINK, PINK_EDGE, max(0.0, t - 0.6) * 2.5)
    # Surface: lit towards the upper left, two white sectors, a faint
    # second pair across them so the disc does not look flat.
    radial = (r - d.r_pink) / max(1e-6, d.r_rim - d.r_pink)
    light = 0.5 + 0.5 * math.cos(a - math.radians(135.0))
    base = mix(LAVENDER_DEEP, LAVENDER, 0.35 + 0.65 * light)
    base = mix(base, WHITE, 0.18 * abs(math.cos(a - math.radians(45.0))) ** 10)
    col = mix(base, WHITE, reflection(a) * (0.55 + 0.45 * radial))
    return col


def render(size, shade, ss=None):
    """Supersamples shade(x, y) -> RGB or None into straight-alpha RGBA rows."""
    if ss is None:
        ss = 8 if size <= 48 else 4
    rows = []
    n = ss * ss
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            cov = 0
            for sy in range(ss):
                y = py + (sy + 0.5) / ss
                for sx in range(ss):
                    x = px + (sx + 0.5) / ss
                    c = shade(x, y)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        cov += 1
            if cov == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(acc[0] / cov), round(acc[1] / cov),
                            round(acc[2] / cov), round(255 * cov / n)))
        rows.append(row)
    return rows


def disc_rgba(size):
    d = Disc(size)
    return render(size, lambda x, y: disc_colour(d, x, y))


# ---------------------------------------------------------------------------
# The 16-colour disc: light grey, two opposite rainbow sectors in green,
# cyan and yellow, a black outline on the lower right.


def disc_vga(size):
    """Palette indices and a mask (True = transparent) of the 16-colour disc."""
    d = Disc(size)
    d.r_out = size / 2.0 - 0.1
    idx = [[V_BLACK] * size for _ in range(size)]
    mask = [[True] * size for _ in range(size)]

    def inside(x, y):
        r, _ = d.polar(x, y)
        return d.r_hole <= r < d.r_out

    # Coverage at a 4 x 4 grid decides which pixels belong to the disc.
    ss = 4
    for py in range(size):
        for px in range(size):
            cov = sum(inside(px + (i + 0.5) / ss, py + (j + 0.5) / ss)
                      for i in range(ss) for j in range(ss))
            if cov * 2 >= ss * ss:
                mask[py][px] = False

    def disc_at(px, py):
        return 0 <= px < size and 0 <= py < size and not mask[py][px]

    band = [V_YELLOW, V_GREEN, V_CYAN]
    for py in range(size):
        for px in range(size):
            if mask[py][px]:
                continue
            x, y = px + 0.5, py + 0.5
            r, a = d.polar(x, y)
            deg = math.degrees(a) % 360.0
            col = V_SILVER
            if d.r_pink <= r < d.r_rim + 0.5:
                # Sectors 110..155 and 290..335 degrees, three bands each.
                for start in (110.0, 290.0):
                    off = (deg - start) % 360.0
                    if off < 45.0:
                        col = band[min(2, int(off // 15.0))]
            elif r < d.r_hub:
                col = V_GREY
            idx[py][px] = col

    # Outline: disc pixels with a transparent neighbour outside the hole.
    # Black on the lower right, grey on the upper left, white round the hole.
    for py in range(size):
        for px in range(size):
            if mask[py][px]:
                continue
            r, a = d.polar(px + 0.5, py + 0.5)
            edge = any(not disc_at(px + dx, py + dy)
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if not edge:
                continue
            if r > d.r_hub:
                lower_right = math.cos(a - math.radians(-45.0)) > -0.2
                idx[py][px] = V_BLACK if lower_right else V_GREY
            else:
                idx[py][px] = V_GREY
    return idx, mask


# ---------------------------------------------------------------------------
# 256-colour images: the full-colour disc with a 1-bit mask and a palette.


def quantise(rows):
    """Palette (<= 256 colours, black first) and index rows for opaque pixels.

    A pixel is opaque when at least half of it is covered."""
    opaque = [[p[3] >= 128 for p in row] for row in rows]
    colours = [p[:3] for row, orow in zip(rows, opaque)
               for p, o in zip(row, orow) if o]
    shift = 0
    while True:
        def key(c):
            return tuple((v >> shift) << shift for v in c)
        buckets = {}
        for c in colours:
            buckets.setdefault(key(c), []).append(c)
        if len(buckets) <= 255:
            break
        shift += 1
    palette = [(0, 0, 0)]
    lookup = {}
    for k, members in sorted(buckets.items()):
        avg = tuple(round(sum(m[i] for m in members) / len(members)) for i in range(3))
        lookup[k] = len(palette)
        palette.append(avg)
    idx = [[lookup[key(p[:3])] if o else 0 for p, o in zip(row, orow)]
           for row, orow in zip(rows, opaque)]
    mask = [[not o for o in orow] for orow in opaque]
    return palette, idx, mask


# ---------------------------------------------------------------------------
# Medium images, 16 x 16, with a mask: every pixel fully opaque or fully
# transparent.


def medium_disc():
    d = Disc(16)
    d.r_out = 7.9
    d.r_rim = 6.9
    d.r_hub = 2.0
    d.r_pink = 3.3
    rgba = render(16, lambda x, y: disc_colour(d, x, y) if d.polar(x, y)[0] < d.r_out else None)
    # No hole: the hub is solid dark grey.
    for y in (7, 8):
        for x in (7, 8):
            rgba[y][x] = HUB_EDGE + (255,)
    out = [[p if p[3] >= 128 else (0, 0, 0, 0) for p in row] for row in rgba]
    out = [[(p[0], p[1], p[2], 255) if p[3] else p for p in row] for row in out]
    # Two small arrow-shaped highlight patches, masked: one at the upper
    # left of the surface pointing up and right along the disc, and its
    # mirror image through the centre at the lower right.
    upper_left = [(5, 3), (6, 3), (6, 4), (5, 4), (4, 5)]
    for x, y in upper_left:
        out[y][x] = (0, 0, 0, 0)
        out[15 - y][15 - x] = (0, 0, 0, 0)
    return out


def medium_flash():
    navy = (16, 20, 104)
    violet = (122, 52, 176)
    edge = (128, 176, 255)
    yellow = (255, 236, 0)
    shadow = (128, 128, 128)
    out = [[(0, 0, 0, 0)] * 16 for _ in range(16)]
    left, top, width, height = 2, 0, 10, 15
    for y in range(top, top + height):
        t = (y - top) / (height - 1)
        face = mix(navy, violet, t)
        for x in range(left, left + width):
            out[y][x] = tuple(round(v) for v in face) + (255,)
        out[y][left] = edge + (255,)
    # Small yellow bar in the lower part of the face.
    for y in (10, 11):
        for x in range(5, 9):
            out[y][x] = yellow + (255,)
    # Shadow down the right edge and along the bottom.
    for y in range(top + 1, top + height + 1):
        out[y][left + width] = shadow + (255,)
    for x in range(left + 1, left + width + 1):
        out[top + height][x] = shadow + (255,)
    return out


# ---------------------------------------------------------------------------
# Writers


def png(rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def pack_bits(bits_row, bpp):
    """Packs a row of values of bpp bits, most significant first, padded to 4 bytes."""
    out = bytearray()
    acc, n = 0, 0
    for v in bits_row:
        acc = (acc << bpp) | v
        n += bpp
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    while len(out) % 4:
        out.append(0)
    return bytes(out)


def dib(size, bpp, palette, pixel_rows, mask):
    """A DIB as an icon image: header, palette, XOR rows and AND rows, bottom-up."""
    if bpp == 32:
        xor = b"".join(bytes(v for p in row for v in (p[2], p[1], p[0], p[3]))
                       for row in reversed(pixel_rows))
    else:
        xor = b"".join(pack_bits(row, bpp) for row in reversed(pixel_rows))
    and_ = b"".join(pack_bits([1 if m else 0 for m in row], 1) for row in reversed(mask))
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bpp, 0,
                         len(xor) + len(and_), 0, 0, 0, 0)
    pal = b""
    if bpp <= 8:
        entries = list(palette) + [(0, 0, 0)] * ((1 << bpp) - len(palette))
        pal = b"".join(bytes((b, g, r, 0)) for r, g, b in entries)
    return header + pal + xor + and_


def ico(images):
    """images: list of (size, bpp, dib bytes)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, bpp, data in images:
        colours = 16 if bpp == 4 else 0
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bpp,
                           len(data), offset + len(body))
        body += data
    return out + body


def main():
    out = {}
    full = {s: disc_rgba(s) for s in (16, 32, 48, 128, 256)}

    images = []
    for s in (32, 16):
        idx, mask = disc_vga(s)
        images.append((s, 4, dib(s, 4, VGA16, idx, mask)))
    for s in (48, 32, 16):
        palette, idx, mask = quantise(full[s])
        images.append((s, 8, dib(s, 8, palette, idx, mask)))
    for s in (48, 32, 16):
        rows = [[p if p[3] else (0, 0, 0, 0) for p in row] for row in full[s]]
        mask = [[p[3] == 0 for p in row] for row in rows]
        images.append((s, 32, dib(s, 32, None, rows, mask)))
    out["Vantrel.ico"] = ico(images)

    for s, rows in full.items():
        out[f"images/disc-{s}.png"] = png(rows)
    out["images/medium-disc.png"] = png(medium_disc())
    out["images/medium-flash.png"] = png(medium_flash())

    for name, data in out.items():
        path = RES / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        print(f"{path.relative_to(RES.parent)}: {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
