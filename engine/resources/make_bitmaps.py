#!/usr/bin/env python3
"""Writes the directory and drive browser's 16 x 16, 16-colour bitmaps (BMP files beside this script).

Each picture is drawn below as 16 rows of 16 characters; '.' is pure blue, which the browser treats
as transparent. Run it again after changing a picture and commit the .bmp files it writes.
"""
import os
import struct

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
INK = {'k': 0, 'm': 1, 'G': 2, 'o': 3, 'n': 4, 't': 6, 's': 7, 'g': 8,
       'r': 9, 'L': 10, 'y': 11, '.': 12, 'c': 14, 'w': 15}

PICTURES = {
    "folder_closed.bmp": [
        "................",
        "................",
        "..kkkkk.........",
        ".kyyyyyk........",
        "kyyyyyyykkkkkkk.",
        "kywwwwwwwwwwwwok",
        "kywyyyyyyyyyyyok",
        "kywyyyyyyyyyyyok",
        "kywyyyyyyyyyyyok",
        "kywyyyyyyyyyyyok",
        "kywyyyyyyyyyyyok",
        "kywyyyyyyyyyyyok",
        "kyoooooooooooook",
        ".kkkkkkkkkkkkkkk",
        "................",
        "................",
    ],
    "folder_open.bmp": [
        "................",
        "................",
        "..kkkkk.........",
        ".kyyyyyk........",
        "kyyyyyyykkkkkk..",
        "kyyyyyyyyyyyyok.",
        "kyykkkkkkkkkkkkk",
        "kyykwwwwwwwwwwwk",
        "kyokyyyyyyyyyyok",
        "kykwyyyyyyyyyok.",
        "kykyyyyyyyyyyok.",
        "kowyyyyyyyyyok..",
        "kkyyyyyyyyyyok..",
        "kooooooooooook..",
        "kkkkkkkkkkkkkk..",
        "................",
    ],
    "folder_current.bmp": [
        "................",
        "....kkkkkkkk....",
        "..kkkwwwwwwwk...",
        ".kyykwkkkkkwk...",
        "kyyykwwwwwwwkk..",
        "kyyykwkkkkkwyok.",
        "kyykkkkkkkkkkkkk",
        "kyykwwwwwwwwwwwk",
        "kyokyyyyyyyyyyok",
        "kykwyyyyyyyyyok.",
        "kykyyyyyyyyyyok.",
        "kowyyyyyyyyyok..",
        "kkyyyyyyyyyyok..",
        "kooooooooooook..",
        "kkkkkkkkkkkkkk..",
        "................",
    ],
    "drive_removable.bmp": [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".knnnsssssssnnk.",
        ".knnnsskkssnnnk.",
        ".knnnsskkssnnnk.",
        ".knnnsssssssnnk.",
        ".knnnnnnnnnnnnk.",
        ".knnnnnnnnnnnnk.",
        ".knwwwwwwwwwwnk.",
        ".knwkkkkkkkkwnk.",
        ".knwwwwwwwwwwnk.",
        ".knwkkkkkkkkwnk.",
        ".knwwwwwwwwwwnk.",
        ".knwwwwwwwwwwnk.",
        ".kkkkkkkkkkkkkk.",
        "................",
    ],
    "drive_fixed.bmp": [
        "................",
        "................",
        "................",
        "................",
        "................",
        "..kkkkkkkkkkkk..",
        ".kwwwwwwwwwwwsk.",
        "kwssssssssssssgk",
        "kwssssssssssssgk",
        "kwsggggggsLLssgk",
        "kwssssssssssssgk",
        "kgggggggggggggGk",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
        "................",
    ],
    "drive_network.bmp": [
        "................",
        "................",
        "..kkkkkkkkkkkk..",
        ".kwwwwwwwwwwwsk.",
        "kwssssssssssssgk",
        "kwsggggggsLLssgk",
        "kwssssssssssssgk",
        "kgggggggggggggGk",
        ".kkkkkkkkkkkkkk.",
        ".......kk.......",
        ".......kk.......",
        ".......kk.......",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "................",
        "................",
    ],
    "drive_cdrom.bmp": [
        "................",
        ".....kkkkkk.....",
        "...kkwwsswwkk...",
        "..kwwcwssscssk..",
        ".kwwwccssssssgk.",
        ".kwwwwsssssssgk.",
        "kwssssskkssssggk",
        "kwsssskwwksssggk",
        "kwsssskwwksssggk",
        "kwssssskksssgggk",
        ".kssssssssscggk.",
        ".kssssssssccggk.",
        "..kssssssggggk..",
        "...kkssgggggk...",
        ".....kkkkkk.....",
        "................",
    ],
    "drive_ram.bmp": [
        "................",
        "................",
        "...s.s.s.s.s....",
        "...s.s.s.s.s....",
        "..kkkkkkkkkkkk..",
        "..kggggggggggk..",
        "..kgkkkkkkkkgk..",
        "..kgkwwkkkkkgk..",
        "..kgkkkkkkkkgk..",
        "..kggggggggggk..",
        "..kkkkkkkkkkkk..",
        "...s.s.s.s.s....",
        "...s.s.s.s.s....",
        "GGGGGGGGGGGGGGGG",
        "GLGLGLGLGLGLGLGG",
        "................",
    ],
}


def bmp_bytes(rows):
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), rows
    bits = bytearray()
    for row in reversed(rows):  # bottom-up
        for x in range(0, 16, 2):
            bits.append((INK[row[x]] << 4) | INK[row[x + 1]])
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 4, 0, len(bits), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(colours)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    return head + info + colours + bytes(bits)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, rows in PICTURES.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(bmp_bytes(rows))


if __name__ == "__main__":
    main()
