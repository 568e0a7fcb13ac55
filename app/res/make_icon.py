#!/usr/bin/env python3
"""Draws the program icon: the product mark in near-white on a dark rounded plate.

    make_icon.py MARK_H OUT.ico          the icon group, seven sizes
    make_icon.py MARK_H OUT.png SIZE     one size as PNG, to look at

The mark's outlines are read from ui/mark.h (the tables ui::logo draws), so the icon and
the mark in the window never differ. Standard library only: it runs at build time.
Sizes below 256 are stored as 32-bit DIBs, 256 as PNG, as Windows' own icons are.
"""
import re
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 48, 64, 256)
CURVE_STEPS = 16        # line pieces per quadratic segment, as ui::logo uses
PLATE = ((24, 24, 24), (8, 8, 8))   # top and bottom grey of the plate
MARK = (244, 244, 244)              # ui::kFg
SUBROWS = 8                          # vertical samples per pixel


def read_outlines(path):
    """Returns the outlines of mark.h as lists of points (quadratics flattened)."""
    text = open(path, encoding="utf-8").read()
    box = [float(v) for v in re.findall(r"k[Bb]ox[WH]\s*=\s*([\d.]+)", text)]
    outlines = []
    tables = re.findall(r"std::array<Seg,\s*(\d+)>\s*kOutline\w+\{\{(.*?)\}\};", text, re.S)
    for count, body in tables:
        segs = re.findall(r"\b(line|quad)\(([^)]*)\)", body)
        if len(segs) != int(count):
            sys.exit(f"{path}: an outline declares {count} segments but {len(segs)} read")
        segs = [(kind, [float(v) for v in args.split(",")]) for kind, args in segs]
        points = []
        x0, y0 = segs[-1][1][-2:]
        for kind, v in segs:
            if kind == "quad":
                cx, cy, x, y = v
                for i in range(1, CURVE_STEPS + 1):
                    t = i / CURVE_STEPS
                    u = 1 - t
                    points.append((u * u * x0 + 2 * u * t * cx + t * t * x,
                                   u * u * y0 + 2 * u * t * cy + t * t * y))
            else:
                x, y = v
                points.append((x, y))
            x0, y0 = x, y
        outlines.append(points)
    if len(box) != 2 or len(outlines) != 2:
        sys.exit(f"{path}: expected the box size and two outlines")
    return box, outlines


def coverage(polys, size):
    """Per-pixel coverage 0..1 of the union of polygons (non-zero rule), size x size."""
    cov = [[0.0] * size for _ in range(size)]
    edges = []
    for poly in polys:
        for i, a in enumerate(poly):
            b = poly[i - 1]
            if a[1] != b[1]:
                edges.append((a, b, 1 if a[1] > b[1] else -1))
    for py in range(size):
        row = cov[py]
        for s in range(SUBROWS):
            y = py + (s + 0.5) / SUBROWS
            hits = []
            for (ax, ay), (bx, by), w in edges:
                if min(ay, by) <= y < max(ay, by):
                    hits.append((ax + (y - ay) * (bx - ax) / (by - ay), w))
            hits.sort()
            winding = 0
            for i, (x, w) in enumerate(hits):
                winding += w
                if winding != 0 and i + 1 < len(hits):
                    add_span(row, x, hits[i + 1][0], 1.0 / SUBROWS)
    return cov


def add_span(row, x0, x1, weight):
    """Adds weight times the covered fraction of each pixel between x0 and x1."""
    x0, x1 = max(x0, 0.0), min(x1, float(len(row)))
    if x1 <= x0:
        return
    i0, i1 = int(x0), min(int(x1), len(row) - 1)
    if i0 == i1:
        row[i0] += (x1 - x0) * weight
        return
    row[i0] += (i0 + 1 - x0) * weight
    for i in range(i0 + 1, i1):
        row[i] += weight
    row[i1] += (x1 - i1) * weight


def rounded_square(size, radius, steps=12):
    import math
    pts = []
    corners = ((size - radius, radius, -90), (size - radius, size - radius, 0),
               (radius, size - radius, 90), (radius, radius, 180))
    for cx, cy, a0 in corners:
        for i in range(steps + 1):
            a = math.radians(a0 + 90 * i / steps)
            pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return pts


def render(box, outlines, size):
    """RGBA rows (straight alpha) of the icon at one size."""
    plate = coverage([rounded_square(size, size * 0.22)], size)
    # The mark keeps its proportions and sits centred with a margin of about a sixth.
    pad = max(2.0, size * 0.17)
    k = (size - 2 * pad) / max(box)
    ox = (size - box[0] * k) / 2
    oy = (size - box[1] * k) / 2
    mark = coverage([[(ox + x * k, oy + y * k) for x, y in o] for o in outlines], size)
    rows = []
    for y in range(size):
        g = y / max(1, size - 1)
        bg = [round(PLATE[0][c] + (PLATE[1][c] - PLATE[0][c]) * g) for c in range(3)]
        row = bytearray()
        for x in range(size):
            ap = min(1.0, plate[y][x])
            am = min(1.0, mark[y][x])
            a = am + ap * (1 - am)
            if a <= 0:
                row += b"\0\0\0\0"
                continue
            rgb = [(MARK[c] * am + bg[c] * ap * (1 - am)) / a for c in range(3)]
            row += bytes(round(v) for v in rgb) + bytes([round(a * 255)])
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        crc = zlib.crc32(kind + data)
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)
    raw = b"".join(b"\0" + r for r in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def dib(rows, size):
    """A 32-bit icon DIB: header of doubled height, BGRA rows bottom-up, then the AND mask."""
    pixels = b"".join(bytes(b for i in range(0, len(r), 4)
                            for b in (r[i + 2], r[i + 1], r[i], r[i + 3]))
                      for r in reversed(rows))
    stride = (size + 31) // 32 * 4
    mask = bytearray()
    for r in reversed(rows):
        bits = bytearray(stride)
        for x in range(size):
            if r[x * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask),
                         0, 0, 0, 0)
    return header + pixels + bytes(mask)


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit(__doc__)
    box, outlines = read_outlines(argv[1])
    if len(argv) == 4:
        size = int(argv[3])
        data = png(render(box, outlines, size), size)
    else:
        store = lambda s, rows: png(rows, s) if s >= 256 else dib(rows, s)
        data = ico([(s, store(s, render(box, outlines, s))) for s in SIZES])
    with open(argv[2], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
