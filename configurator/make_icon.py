#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Writes velmconfig.ico, the configurator's icon: three slider controls on a
blue tile, at 48, 32 and 16 pixels square, each in 4, 8 and 32 bits per pixel.

Run it from this folder when the drawing changes; the icon is kept in the
repository so that the build needs no script.
"""
import struct

SIZES = (48, 32, 16)
DEPTHS = (4, 8, 32)

VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def palette256():
    colours = list(VGA16)
    for r in range(6):
        for g in range(6):
            for b in range(6):
                colours.append((r * 51, g * 51, b * 51))
    while len(colours) < 256:
        grey = 8 + (len(colours) - 232) * 10
        colours.append((grey, grey, grey))
    return colours[:256]


def pixel(x, y, size):
    """RGBA of the drawing at pixel centre (x, y) of a size x size image."""
    u = (x + 0.5) / size
    v = (y + 0.5) / size
    # Rounded tile with a margin of 1/16 and corner radius 3/16.
    m, r = 1 / 16, 3 / 16
    cx = min(max(u, m + r), 1 - m - r)
    cy = min(max(v, m + r), 1 - m - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return None
    colour = (0, 0, 128) if v > 0.5 else (0, 0, 160)
    # Three slider tracks with their knobs at different places.
    for row, knob in ((0.30, 0.35), (0.50, 0.68), (0.70, 0.48)):
        if abs(v - row) < 0.03 and 0.2 < u < 0.8:
            colour = (192, 192, 192)
        if abs(v - row) < 0.08 and abs(u - knob) < 0.06:
            colour = (255, 255, 0)
    return colour + (255,)


def nearest(colour, palette):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def row_bytes(bits):
    return ((bits + 31) // 32) * 4


def image(size, depth):
    rows = [[pixel(x, y, size) for x in range(size)] for y in range(size)]
    palette = VGA16 if depth == 4 else palette256() if depth == 8 else []
    xor = bytearray()
    for y in reversed(range(size)):  # bottom-up
        line = bytearray()
        if depth == 32:
            for p in rows[y]:
                r, g, b, a = p if p else (0, 0, 0, 0)
                line += bytes((b, g, r, a))
        else:
            indices = [nearest(p[:3], palette) if p else 0 for p in rows[y]]
            if depth == 8:
                line += bytes(indices)
            else:
                for i in range(0, size, 2):
                    line.append((indices[i] << 4) | indices[i + 1])
        line += bytes(row_bytes(size * depth) - len(line))
        xor += line
    mask = bytearray()
    for y in reversed(range(size)):
        line = bytearray(row_bytes(size))
        for x, p in enumerate(rows[y]):
            if p is None:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, depth, 0,
                         len(xor) + len(mask), 0, 0, len(palette), 0)
    colours = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + colours + bytes(xor) + bytes(mask), len(palette)


def main():
    images = [(size, depth) + image(size, depth) for size in SIZES for depth in DEPTHS]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    directory, bodies = b'', b''
    for size, depth, body, colours in images:
        directory += struct.pack('<BBBBHHII', size, size, colours % 256, 0, 1, depth, len(body),
                                 offset + len(bodies))
        bodies += body
    with open('velmconfig.ico', 'wb') as out:
        out.write(data + directory + bodies)


if __name__ == '__main__':
    main()
