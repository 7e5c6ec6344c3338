# SPDX-License-Identifier: BSD-2-Clause
"""MPEG audio frame headers and the Info/Xing frame, walked independently of the program."""

import struct


BIT_RATES = {
    (1, 1): [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
    (1, 2): [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
    (1, 3): [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (2, 1): [0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
    (2, 2): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
    (2, 3): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}


def parse_header(b):
    if len(b) < 4 or b[0] != 0xFF or (b[1] & 0xE0) != 0xE0:
        return None
    vbits, lbits = (b[1] >> 3) & 3, (b[1] >> 1) & 3
    bri, sri = b[2] >> 4, (b[2] >> 2) & 3
    if vbits == 1 or lbits == 0 or bri in (0, 15) or sri == 3:
        return None
    version = {3: 1, 2: 2, 0: 25}[vbits]
    layer = 4 - lbits
    rate = [44100, 48000, 32000][sri] // {1: 1, 2: 2, 25: 4}[version]
    kbps = BIT_RATES[(1 if version == 1 else 2, layer)][bri]
    pad = (b[2] >> 1) & 1
    mode = b[3] >> 6
    if layer == 1:
        length, spf = (12 * kbps * 1000 // rate + pad) * 4, 384
    elif layer == 2 or version == 1:
        length, spf = 144 * kbps * 1000 // rate + pad, 1152
    else:
        length, spf = 72 * kbps * 1000 // rate + pad, 576
    return dict(version=version, layer=layer, rate=rate, kbps=kbps, length=length, spf=spf,
                mode=mode, channels=1 if mode == 3 else 2)


def walk_frames(data, start=0):
    """Frame headers of an elementary stream, from the first frame on."""
    pos, frames = start, []
    while pos + 4 <= len(data):
        h = parse_header(data[pos:pos + 4])
        if h and pos + h["length"] <= len(data):
            frames.append((pos, h))
            pos += h["length"]
        elif frames:
            break
        else:
            pos += 1
    return frames


def info_frame_fields(data):
    """Offsets of the frame count and the LAME delay/padding in the first
    frame, an Info/Xing frame (tag at 36 or, after a check word, 38)."""
    for at in (36, 38):
        if data[at:at + 4] in (b"Info", b"Xing"):
            flags = struct.unpack(">I", data[at + 4:at + 8])[0]
            frames_at = at + 8
            lame = at + 8 + (4 if flags & 1 else 0) + (4 if flags & 2 else 0) + \
                (100 if flags & 4 else 0) + (4 if flags & 8 else 0)
            delay = (data[lame + 21] << 4) | (data[lame + 22] >> 4)
            return frames_at, delay
    raise AssertionError("no Info/Xing frame at the start")
