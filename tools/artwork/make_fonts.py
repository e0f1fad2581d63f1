#!/usr/bin/python3
"""Remakes the two built-in fonts in assets/fonts/ from Debian's font packages.

    apt-get install fonts-play fonts-jura python3-fonttools
    /usr/bin/python3 tools/artwork/make_fonts.py        (from the top folder)

SonyFont.ttf    is Play Regular (fonts-play, SIL OFL 1.1) under a new name,
                without its Apple layout tables (morx, feat, prop).
Synthetique.ttf is Jura Medium (fonts-jura, SIL OFL 1.1), its CFF outlines
                turned into TrueType (glyf) outlines, under a new name.

Both licences reserve the original names for the original fonts, so the
modified fonts carry new family names (name IDs 1, 2, 3, 4, 6, 16; ID 17 is
dropped). The licence texts sit beside the fonts. Not run by the build:
fontTools is large and only needed to remake the files.
"""
import os
import sys

from fontTools.ttLib import TTFont, newTable
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

PLAY = "/usr/share/fonts/truetype/play/Play-Regular.ttf"
JURA = "/usr/share/fonts/opentype/jura/Jura-Medium.otf"
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "assets", "fonts")

# Largest distance (font units) between a cubic curve and its quadratic copy.
MAX_ERR = 1.0


def rename(font, family, version):
    """Gives the font the family name `family`, style Regular."""
    postscript = family + "-Regular"
    values = {
        1: family,
        2: "Regular",
        3: "Lumivexor: " + postscript + ": " + version,
        4: family,
        6: postscript,
        16: family,
    }
    table = font["name"]
    table.names = [r for r in table.names if r.nameID != 17]
    for name_id, text in values.items():
        table.removeNames(nameID=name_id)
        table.setName(text, name_id, 3, 1, 0x409)
        table.setName(text, name_id, 1, 0, 0)
    if "CFF " in font:
        font["CFF "].cff.fontNames = [postscript]


def drop_apple_layout(font):
    """Removes the Apple (AAT) layout tables. Their only rule is the "ff"
    ligature, and the text shaper runs it in a way that has Qt warn "load
    glyph failed ... glyph=65535" on the terminal for every "ffe" drawn
    ("Effect delay" on the panel)."""
    for tag in ("morx", "feat", "prop"):
        if tag in font:
            del font[tag]


def cff_to_glyf(font):
    """Replaces the CFF outlines by quadratic TrueType outlines."""
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, MAX_ERR, reverse_direction=True))
        glyphs[name] = pen.glyph()

    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = glyphs
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]

    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage",
                  "maxFunctionDefs", "maxInstructionDefs", "maxStackElements",
                  "maxSizeOfInstructions", "maxComponentElements"):
        setattr(maxp, field, 0)
    maxp.maxZones = 1
    maxp.maxComponentDepth = 0

    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = order

    font["head"].glyphDataFormat = 0
    font.sfntVersion = "\x00\x01\x00\x00"
    # Recompute bounding boxes and the maxp counts from the new outlines.
    for name in order:
        glyphs[name].recalcBounds(glyf)
    font.recalcBBoxes = True


def main():
    for path in (PLAY, JURA):
        if not os.path.exists(path):
            sys.exit("missing %s: apt-get install fonts-play fonts-jura" % path)
    os.makedirs(OUT, exist_ok=True)

    play = TTFont(PLAY)
    rename(play, "SonyFont", "Version 1.002")
    drop_apple_layout(play)
    play.save(os.path.join(OUT, "SonyFont.ttf"))

    jura = TTFont(JURA)
    cff_to_glyf(jura)
    rename(jura, "Synthetique", "Version 5.103")
    jura["OS/2"].usWeightClass = 400
    jura.save(os.path.join(OUT, "Synthetique.ttf"))

    for name in ("SonyFont.ttf", "Synthetique.ttf"):
        check = TTFont(os.path.join(OUT, name))
        print(name, check["name"].getDebugName(1), "glyf" in check,
              os.path.getsize(os.path.join(OUT, name)), "bytes")


if __name__ == "__main__":
    main()
