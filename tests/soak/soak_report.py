#!/usr/bin/python3
"""Judges the samples of a soak run (samples.csv from soak_test_win32.cpp) and draws them.

  soak_report.py SAMPLES.csv [--png FILE]

Prints the samples, each count's trend per hour (overall and hour by hour) and its
growth per cycle, and writes a small plot, one panel per count. Exits 1 when a count grows
with the cycles: judged after the warm-up, its robust slope (the median of the slopes
between every two samples, which a few odd samples cannot move) would carry it past its
limit within 8 hours, and it did rise between the first and the last third of the judged
samples by more than noise.
"""
import csv
import statistics
import struct
import sys
import zlib

HOURS_AHEAD = 8
# name, column, unit divisor, unit, growth allowed in HOURS_AHEAD hours, least rise that
# counts (in the column's unit), goal per hour (printed, not judged)
METRICS = [
    ("handles", "handles", 1, "", 500, 3, 0),
    ("GDI objects", "gdi", 1, "", 500, 3, 0),
    ("USER objects", "user", 1, "", 500, 3, 0),
    ("private bytes", "private_bytes", 1048576, " MiB", 256, 1, 1),
    ("threads", "threads", 1, "", 20, 2, 0),
]
MIN_JUDGED = 5


def read(path):
    with open(path, newline="") as f:
        return [{k: float(v) for k, v in row.items()} for row in csv.DictReader(f)]


def theil_sen(ts, vs):
    slopes = [(vs[j] - vs[i]) / (ts[j] - ts[i])
              for i in range(len(ts)) for j in range(i + 1, len(ts)) if ts[j] > ts[i]]
    return statistics.median(slopes) if slopes else 0.0


def warm_up_end(rows):
    """Time the judged part starts: a minute into the cycles, or a quarter of them."""
    cycling = [r["t_s"] for r in rows if r["cycle"] >= 1]
    if not cycling:
        return float("inf")
    first, last = cycling[0], rows[-1]["t_s"]
    return first + max(60.0, 0.25 * (last - first))


def judge(rows):
    start = warm_up_end(rows)
    judged = [r for r in rows if r["t_s"] >= start]
    failures, lines = [], []
    cycles = judged[-1]["cycle"] - judged[0]["cycle"] if len(judged) > 1 else 0
    span_h = (judged[-1]["t_s"] - judged[0]["t_s"]) / 3600 if len(judged) > 1 else 0
    lines.append("judged: %d samples from %.0f s on (%d cycles, %.2f h)" %
                 (len(judged), start if judged else 0, cycles, span_h))
    for name, col, div, unit, limit, least, goal in METRICS:
        ts = [r["t_s"] / 3600 for r in judged]
        vs = [r[col] / div for r in judged]
        if not any(r[col] for r in rows):
            lines.append("%-13s not counted here (always 0)" % name)
            continue
        if len(judged) < MIN_JUDGED:
            lines.append("%-13s too few samples after the warm-up to judge" % name)
            continue
        per_hour = theil_sen(ts, vs)
        third = max(1, len(vs) // 3)
        rise = statistics.median(vs[-third:]) - statistics.median(vs[:third])
        per_cycle = per_hour * span_h / cycles if cycles else 0
        ahead = per_hour * HOURS_AHEAD
        verdict = "ok"
        if ahead > limit and rise > least:
            verdict = "GROWS: +%.1f%s in %d h passes the limit of +%g%s" % (ahead, unit, HOURS_AHEAD, limit, unit)
            failures.append(name)
        goal_text = ""
        if goal:
            goal_text = "  goal <%g%s/h: %s" % (goal, unit, "met" if per_hour < goal else "missed")
        lines.append("%-13s %+9.2f%s/h  %+8.4f%s/cycle  rise %+.2f%s  %s%s" %
                     (name, per_hour, unit, per_cycle, unit, rise, unit, verdict, goal_text))
    return failures, lines


def hourly(rows):
    """Each hour's change (the last hour may be partial)."""
    lines = []
    hours = int(rows[-1]["t_s"] // 3600) + 1
    for h in range(hours):
        part = [r for r in rows if h * 3600 <= r["t_s"] < (h + 1) * 3600]
        if len(part) < 2:
            continue
        a, b = part[0], part[-1]
        span = (b["t_s"] - a["t_s"]) / 60
        lines.append("hour %d (%.0f min): " % (h + 1, span) + "  ".join(
            "%s %+g" % (col, round((b[col] - a[col]) / div, 2)) for _, col, div, _, _, _, _ in METRICS))
    return lines


# [PLOT] A PNG drawn by hand: one panel per count, the warm-up shaded, a 3x5 pixel font for
# the labels.

FONT = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001010010010",
    "8": "111101111101111", "9": "111101111001111", ".": "000000000000010", "-": "000000111000000",
    "+": "000010111010000", "/": "001001010100100", ":": "000010000010000", " ": "000000000000000",
    "A": "010101111101101", "B": "110101110101110", "C": "011100100100011", "D": "110101101101110",
    "E": "111100110100111", "F": "111100110100100", "G": "011100101101011", "H": "101101111101101",
    "I": "111010010010111", "J": "001001001101010", "K": "101101110101101", "L": "100100100100111",
    "M": "101111111101101", "N": "110101101101101", "O": "010101101101010", "P": "110101110100100",
    "R": "110101110101101", "S": "011100010001110", "T": "111010010010010", "U": "101101101101111",
    "V": "101101101101010", "W": "101101111111101", "X": "101101010101101", "Y": "101101010010010",
}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(b"\xff" * (w * h * 3))

    def set(self, x, y, rgb):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(rgb)

    def rect(self, x0, y0, x1, y1, rgb):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.set(x, y, rgb)

    def line(self, x0, y0, x1, y1, rgb):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), rgb)

    def text(self, x, y, s, rgb, scale=2):
        for ch in s.upper():
            glyph = FONT.get(ch, FONT[" "])
            for k, bit in enumerate(glyph):
                if bit == "1":
                    self.rect(x + (k % 3) * scale, y + (k // 3) * scale,
                              x + (k % 3 + 1) * scale, y + (k // 3 + 1) * scale, rgb)
            x += 4 * scale

    def png(self):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def plot(rows, path):
    w, panel, margin = 640, 110, 56
    c = Canvas(w, panel * len(METRICS) + 8)
    t_end = max(rows[-1]["t_s"], 1.0)
    warm = warm_up_end(rows)
    for k, (name, col, div, unit, _, _, _) in enumerate(METRICS):
        top = k * panel + 8
        x0, x1, y0, y1 = margin, w - 10, top + 18, top + panel - 14
        vs = [r[col] / div for r in rows]
        lo, hi = min(vs), max(vs)
        if hi - lo < 1e-9:
            lo, hi = lo - 1, hi + 1
        c.rect(x0, y0, min(x1, x0 + int((x1 - x0) * min(warm, t_end) / t_end)), y1, (236, 236, 236))
        c.rect(x0, y1, x1, y1 + 1, (120, 120, 120))
        c.rect(x0, y0, x0 + 1, y1, (120, 120, 120))
        c.text(x0, top + 4, "%s%s" % (name, " MIB" if unit else ""), (30, 30, 30))
        c.text(4, y0, "%g" % round(hi, 1), (90, 90, 90), 1)
        c.text(4, y1 - 5, "%g" % round(lo, 1), (90, 90, 90), 1)
        c.text(x1 - 60, y1 + 3, "%.0f MIN" % (t_end / 60), (90, 90, 90), 1)
        pts = [(x0 + round((x1 - x0) * r["t_s"] / t_end), y1 - round((y1 - y0) * (v - lo) / (hi - lo)))
               for r, v in zip(rows, vs)]
        for a, b in zip(pts, pts[1:]):
            c.line(a[0], a[1], b[0], b[1], (20, 90, 200))
        for x, y in pts:
            c.rect(x - 1, y - 1, x + 2, y + 2, (200, 40, 40))
    with open(path, "wb") as f:
        f.write(c.png())


def main(argv):
    if not argv or argv[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    png = argv[argv.index("--png") + 1] if "--png" in argv else None
    try:
        rows = read(argv[0])
    except OSError as e:
        print("soak report: no samples: %s" % e, file=sys.stderr)
        return 1
    if len(rows) < 2:
        print("soak report: only %d samples" % len(rows), file=sys.stderr)
        return 1
    print("soak report: %d samples over %.1f min, %d cycles" % (len(rows), rows[-1]["t_s"] / 60, rows[-1]["cycle"]))
    for line in hourly(rows):
        print("  " + line)
    failures, lines = judge(rows)
    for line in lines:
        print("  " + line)
    if png:
        plot(rows, png)
        print("soak report: plot in %s" % png)
    if failures:
        print("soak report: FAILED, growing: %s" % ", ".join(failures))
        return 1
    print("soak report: no count grows")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
