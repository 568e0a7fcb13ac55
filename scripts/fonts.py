#!/usr/bin/python3
"""Font preparation for scripts/setup.

The programs embed their fonts and Dear ImGui rasterises them with stb_truetype, which reads
plain TrueType outlines only: no variation axes (a variable font renders its default master,
whatever weight was asked for) and no CFF. Everything here exists to hand it such files.

  fonts.py static  --weight W --prefer NAME --out OUT FILE...
      Pick NAME among FILEs if it is a static font; otherwise cut a static instance at
      wght=W out of a variable upright font among FILEs.
  fonts.py merge   --out OUT BASE EXTRA...
      Merge subsets of one font (as served to browsers, one file per script) into a single
      TTF, sharing the glyphs that several subsets carry.
  fonts.py check   FILE=WEIGHT...
      Fail unless each file loads, is static TrueType of that weight and maps Latin and
      Cyrillic letters.
  fonts.py license --out OUT COPYRIGHT
      Write the upstream licence of a Debian font package (the "Files: *" paragraph of its
      machine-readable copyright file), with the full text when that paragraph only points
      to /usr/share/common-licenses.

Runs with Debian's /usr/bin/python3 and python3-fonttools 4.38.
"""

import argparse
import copy
import os
import re
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

LATIN = [*range(ord("A"), ord("Z") + 1), *range(ord("a"), ord("z") + 1)]
CYRILLIC = [*range(0x0410, 0x0450), 0x0401, 0x0451]  # А–я, Ё, ё

# Tables holding one record per glyph that the merge does not rebuild; nothing downstream
# needs them, and a stale one would fail to compile or mislead a rasteriser.
PER_GLYPH_TABLES = ("hdmx", "LTSH", "VDMX", "vmtx", "vhea", "DSIG")


def fail(msg):
    print(f"fonts.py: {msg}", file=sys.stderr)
    sys.exit(1)


def is_italic(font):
    return bool(font["head"].macStyle & 2) or ("OS/2" in font and font["OS/2"].fsSelection & 1)


# ---------------------------------------------------------------------------------- static


def cmd_static(args):
    fonts = []
    for path in args.files:
        try:
            fonts.append((path, TTFont(path)))
        except Exception as e:  # a broken file among the candidates is skipped, not fatal
            print(f"fonts.py: skipping unreadable {path}: {e}", file=sys.stderr)

    for path, font in fonts:
        if os.path.basename(path) == args.prefer and "fvar" not in font:
            font.save(args.out)
            print(f"static {args.prefer} <- {path}")
            return

    for path, font in fonts:
        if "fvar" not in font or is_italic(font):
            continue
        axes = {a.axisTag: a for a in font["fvar"].axes}
        wght = axes.get("wght")
        if wght is None or not wght.minValue <= args.weight <= wght.maxValue:
            continue
        from fontTools.varLib import instancer

        # Every axis is pinned, so the result carries no fvar/gvar at all.
        limits = {tag: a.defaultValue for tag, a in axes.items()}
        limits["wght"] = args.weight
        inst = instancer.instantiateVariableFont(font, limits, inplace=False)
        inst["OS/2"].usWeightClass = args.weight
        inst.save(args.out)
        print(f"static {args.prefer} <- {path} at wght={args.weight}")
        return

    fail(f"no static {args.prefer} and no variable upright font with wght {args.weight} "
         f"among: {' '.join(args.files) or '(nothing)'}")


# ----------------------------------------------------------------------------------- merge


def glyph_key(glyph):
    """What makes two glyphs render alike, with components already named in merged terms."""
    if glyph.numberOfContours == 0:
        shape = ("empty",)
    elif glyph.isComposite():
        shape = ("composite", tuple(
            (c.glyphName, getattr(c, "x", 0), getattr(c, "y", 0),
             tuple(map(tuple, c.transform)) if hasattr(c, "transform") else None,
             c.flags & 0x0204)  # ROUND_XY_TO_GRID | USE_MY_METRICS change the result
            for c in glyph.components))
    else:
        shape = ("simple", tuple(map(tuple, glyph.coordinates)), tuple(glyph.endPtsOfContours),
                 tuple(f & 1 for f in glyph.flags))
    program = glyph.program.getBytecode() if hasattr(glyph, "program") else b""
    return shape, program


def unicode_subtables(font):
    return [t for t in font["cmap"].tables if t.isUnicode()]


def cmd_merge(args):
    base = TTFont(args.base)
    if "glyf" not in base:
        fail(f"{args.base}: only TrueType-outline fonts can be merged")
    for tag in PER_GLYPH_TABLES:
        if tag in base:
            del base[tag]

    order = list(base.getGlyphOrder())
    glyf, hmtx = base["glyf"], base["hmtx"]
    cmap = dict(base.getBestCmap())
    keys = {}  # merged glyph name -> glyph_key, filled lazily

    def merged_key(name):
        if name not in keys:
            keys[name] = (glyph_key(glyf[name]), hmtx[name])
        return keys[name]

    for extra_path in args.extra:
        extra = TTFont(extra_path)
        if "glyf" not in extra or extra["head"].unitsPerEm != base["head"].unitsPerEm:
            fail(f"{extra_path}: not a TrueType subset of the same font as {args.base}")
        # Glyph programs call functions and read values of their own font's fpgm/cvt; when
        # those differ the copied glyphs lose their instructions rather than run foreign ones.
        same_hinting = all(
            (tag in base) == (tag in extra)
            and (tag not in base or base.getTableData(tag) == extra.getTableData(tag))
            for tag in ("fpgm", "cvt ", "prep"))
        eglyf, ehmtx = extra["glyf"], extra["hmtx"]
        renamed = {}

        def take(name):
            """Name in the merged font of `extra`'s glyph `name`, adding it when new."""
            if name in renamed:
                return renamed[name]
            glyph = copy.deepcopy(eglyf[name])
            if glyph.isComposite():
                for comp in glyph.components:
                    comp.glyphName = take(comp.glyphName)
            if not same_hinting and hasattr(glyph, "program"):
                glyph.program = ttProgram.Program()
                glyph.program.fromBytecode(b"")
            key = (glyph_key(glyph), ehmtx[name])
            target, n = name, 0
            while target in glyf.glyphs and merged_key(target) != key:
                n += 1
                target = f"{name}.u{n}"
            if target not in glyf.glyphs:
                glyf.glyphs[target] = glyph
                hmtx.metrics[target] = ehmtx[name]
                keys[target] = key
                order.append(target)
            renamed[name] = target
            return target

        for code, name in sorted(extra.getBestCmap().items()):
            if code not in cmap:  # the base, then earlier subsets, win on a shared code point
                cmap[code] = take(name)

    base.setGlyphOrder(order)
    glyf.glyphOrder = order

    subtables = unicode_subtables(base)
    if any(c > 0xFFFF for c in cmap) and not any(t.format in (12, 13) for t in subtables):
        full = CmapSubtable.newSubtable(12)
        full.platformID, full.platEncID, full.language, full.cmap = 3, 10, 0, {}
        base["cmap"].tables.append(full)
        subtables.append(full)
    for t in subtables:
        t.cmap = {c: g for c, g in cmap.items() if c <= 0xFFFF or t.format in (12, 13)}

    os2 = base["OS/2"]
    os2.recalcUnicodeRanges(base)
    if hasattr(os2, "recalcAvgCharWidth"):
        os2.recalcAvgCharWidth(base)
    base.save(args.out)  # maxp, hhea, head bounds and first/last char are recomputed on save
    added = len(order) - len(TTFont(args.base).getGlyphOrder())
    print(f"merged {1 + len(args.extra)} subsets: {len(order)} glyphs ({added} from the "
          f"others), {len(cmap)} code points")


# ----------------------------------------------------------------------------------- check


def cmd_check(args):
    bad = []
    for arg in args.files:
        path, _, weight = arg.rpartition("=")
        if not path or not weight.isdigit():
            fail(f"bad argument {arg!r}: expected FILE=WEIGHT")
        try:
            font = TTFont(path)
            cmap = font.getBestCmap() or {}
            if "glyf" in font:  # expand every outline, so a damaged glyph fails here, not at run time
                glyf = font["glyf"]
                for name in font.getGlyphOrder():
                    glyf[name]
        except Exception as e:
            bad.append(f"{path}: does not load: {type(e).__name__}: {e}")
            continue
        problems = []
        if "fvar" in font:
            problems.append("is a variable font (fvar)")
        if "glyf" not in font:
            problems.append("has no TrueType outlines (glyf)")
        if font["OS/2"].usWeightClass != int(weight):
            problems.append(f"weight {font['OS/2'].usWeightClass}, expected {weight}")
        missing = [c for c in LATIN + CYRILLIC if c not in cmap]
        if missing:
            problems.append("does not map " + "".join(map(chr, missing)))
        if problems:
            bad.append(f"{path}: " + "; ".join(problems))
        else:
            print(f"ok {os.path.basename(path)}: weight {weight}, {len(cmap)} code points")
    if bad:
        fail("\n  ".join(["font check failed:", *bad]))


# --------------------------------------------------------------------------------- license


def cmd_license(args):
    with open(args.copyright, encoding="utf-8") as f:
        paragraphs = re.split(r"\n\s*\n", f.read())
    fields = None
    for par in paragraphs:
        parsed = {}
        current = None
        for line in par.splitlines():
            if line[:1] in (" ", "\t") and current:
                parsed[current].append(line[1:])
            elif ":" in line:
                current, _, value = line.partition(":")
                parsed[current] = [value.strip()]
        if parsed.get("Files", [""])[0] == "*":
            fields = parsed
            break
    if not fields or "License" not in fields:
        fail(f"{args.copyright}: no 'Files: *' paragraph with a License")

    name, *body = fields["License"]
    text = "\n".join("" if l.strip() == "." else l for l in body).strip("\n")
    if not text:  # licence text given in a standalone "License: NAME" paragraph
        for par in paragraphs:
            lines = par.splitlines()
            if lines and lines[0].strip() == f"License: {name}" and len(lines) > 1:
                text = "\n".join("" if l.strip() == "." else l[1:] for l in lines[1:])
    out = []
    if "Copyright" in fields:
        out.append("Copyright: " + "\n           ".join(s.strip() for s in fields["Copyright"] if s.strip()))
    out += [f"License: {name}", "", text]
    common = re.search(r"/usr/share/common-licenses/([\w.+-]+)", text)
    if common:
        with open(f"/usr/share/common-licenses/{common.group(1)}", encoding="utf-8") as f:
            out += ["", "-" * 72, "", f.read()]
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(out).rstrip("\n") + "\n")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = p.add_subparsers(dest="cmd", required=True)
    s = sub.add_parser("static")
    s.add_argument("--weight", type=int, required=True)
    s.add_argument("--prefer", required=True)
    s.add_argument("--out", required=True)
    s.add_argument("files", nargs="*")
    s.set_defaults(run=cmd_static)
    s = sub.add_parser("merge")
    s.add_argument("--out", required=True)
    s.add_argument("base")
    s.add_argument("extra", nargs="+")
    s.set_defaults(run=cmd_merge)
    s = sub.add_parser("check")
    s.add_argument("files", nargs="+", metavar="FILE=WEIGHT")
    s.set_defaults(run=cmd_check)
    s = sub.add_parser("license")
    s.add_argument("--out", required=True)
    s.add_argument("copyright")
    s.set_defaults(run=cmd_license)
    args = p.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
