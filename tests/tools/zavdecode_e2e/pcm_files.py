# SPDX-License-Identifier: BSD-2-Clause
"""WAV files and PCM samples, read independently of the program."""

import array
import math
import os
import struct
import sys

from runner import check


def read_wav(data):
    """Returns (format fields, riff size, data size field, data bytes)."""
    check(data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a RIFF/WAVE file")
    riff = struct.unpack("<I", data[4:8])[0]
    pos, fmt, payload, data_field = 12, None, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if cid == b"fmt ":
            tag, ch, rate, byte_rate, align, bits = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
            fmt = dict(tag=tag, channels=ch, rate=rate, byte_rate=byte_rate, align=align,
                       bits=bits, size=size)
        if cid == b"data":
            data_field = size
            payload = data[pos + 8:pos + 8 + min(size, len(data) - pos - 8)]
            break
        pos += 8 + size + (size & 1)
    check(fmt is not None and payload is not None, "WAV without fmt or data chunk")
    return fmt, riff, data_field, payload


def DefaultName(name, extension=".wav"):
    return os.path.splitext(name)[0] + extension


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def wav_file(path):
    return read_wav(read_file(path))


def wav_frames(path):
    fmt, _, _, payload = wav_file(path)
    return len(payload) // (2 * fmt["channels"])


def samples(data):
    a = array.array("h")
    a.frombytes(data[:len(data) // 2 * 2])
    if sys.byteorder != "little":
        a.byteswap()
    return a


def difference(a, b, step=1):
    n = min(len(a), len(b))
    total, largest, count = 0, 0, 0
    for i in range(0, n, step):
        d = a[i] - b[i]
        total += d * d
        count += 1
        if abs(d) > largest:
            largest = abs(d)
    return (math.sqrt(total / count) if count else 0.0), largest, n


def tone_figures(data, rate, frequency):
    """Left channel of 16-bit stereo: (level at frequency, whole level,
    noise and distortion around the best-fitting sine at frequency), in dBFS
    of a full-scale sine, away from both ends."""
    x = samples(data)[0::2]
    skip = rate // 10
    x = x[skip:len(x) - skip]
    n = len(x)
    full = 32767 / math.sqrt(2)
    w = 2 * math.pi * frequency / rate
    c = [math.cos(w * (i + skip)) for i in range(n)]
    s_ = [math.sin(w * (i + skip)) for i in range(n)]
    cc = sum(v * v for v in c)
    ss = sum(v * v for v in s_)
    cs = sum(a * b for a, b in zip(c, s_))
    xc = sum(a * b for a, b in zip(x, c))
    xs = sum(a * b for a, b in zip(x, s_))
    det = cc * ss - cs * cs
    a, b = (xc * ss - xs * cs) / det, (xs * cc - xc * cs) / det
    residual = math.sqrt(sum((x[i] - a * c[i] - b * s_[i]) ** 2 for i in range(n)) / n)
    whole = math.sqrt(sum(v * v for v in x) / n)

    def db(v):
        return 20 * math.log10(max(v, 1e-9) / full)
    return db(math.hypot(a, b) / math.sqrt(2)), db(whole), db(residual)
