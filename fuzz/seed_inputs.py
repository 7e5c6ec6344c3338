#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Writes the seed inputs of every fuzz target, in the input layout each
target reads, from MPEG audio streams and program streams.

Usage: seed_inputs.py OUT WORK STREAM...
  OUT     corpus root; one folder per target is made in it
  WORK    folder holding the program streams made by make-seed-corpus.sh
  STREAM  MPEG audio streams (conformance vectors, encoder-made files)
"""
import os
import re
import struct
import sys

# Inputs are cut to this much, so that the fuzzers run fast on them.
STREAM_CUT = 8 * 1024
API_STREAM_CUT = 6 * 1024
PROGRAM_CUT = 32 * 1024

BIT_RATES = {  # (MPEG-1?, layer) -> kbit/s by index
    (True, 1): [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
    (True, 2): [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
    (True, 3): [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (False, 1): [0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
    (False, 2): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
BIT_RATES[(False, 3)] = BIT_RATES[(False, 2)]
SAMPLE_RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}


def frame_length(header):
    """Length of the frame whose 4-byte header is given, or None."""
    if len(header) < 4 or header[0] != 0xFF or header[1] & 0xE0 != 0xE0:
        return None
    version = header[1] >> 3 & 3
    layer = 4 - (header[1] >> 1 & 3)
    rate_index = header[2] >> 4
    sampling = header[2] >> 2 & 3
    padding = header[2] >> 1 & 1
    if version == 1 or layer == 4 or rate_index in (0, 15) or sampling == 3:
        return None
    mpeg1 = version == 3
    bit_rate = BIT_RATES[(mpeg1, layer)][rate_index] * 1000
    sample_rate = SAMPLE_RATES[version][sampling]
    if layer == 1:
        return (12 * bit_rate // sample_rate + padding) * 4
    if layer == 3 and not mpeg1:
        return 72 * bit_rate // sample_rate + padding
    return 144 * bit_rate // sample_rate + padding


def id3v2_length(data):
    if len(data) < 10 or data[:3] != b"ID3":
        return 0
    size = data[6] << 21 | data[7] << 14 | data[8] << 7 | data[9]
    return 10 + size + (10 if data[3] >= 4 and data[5] & 0x10 else 0)


def first_frame(data):
    """The first frame of a stream (after an ID3v2 tag), with the next header."""
    at = id3v2_length(data)
    for i in range(at, min(len(data) - 4, at + 4096)):
        length = frame_length(data[i : i + 4])
        if length and frame_length(data[i + length : i + length + 4]):
            return data[i : i + length + 4]
    return None


class Corpus:
    def __init__(self, root):
        self.root = root
        self.count = {}

    def add(self, target, name, data):
        folder = os.path.join(self.root, target)
        os.makedirs(folder, exist_ok=True)
        n = self.count.get(target, 0)
        self.count[target] = n + 1
        with open(os.path.join(folder, "%03d-%s" % (n, name)), "wb") as f:
            f.write(bytes(data))


# Tags, as the formats define them.
def syncsafe(n):
    return bytes([n >> 21 & 0x7F, n >> 14 & 0x7F, n >> 7 & 0x7F, n & 0x7F])


def id3v2(body=b"TIT2\x00\x00\x00\x06\x00\x00\x00Title", footer=False, version=4):
    flags = 0x10 if footer else 0
    tag = b"ID3" + bytes([version, 0, flags]) + syncsafe(len(body)) + body
    if footer:
        tag += b"3DI" + bytes([version, 0, flags]) + syncsafe(len(body))
    return tag


def id3v1():
    return (b"TAG" + b"Title".ljust(30, b"\0") + b"Artist".ljust(30, b"\0")).ljust(128, b"\0")


def ape(items=b"\x05\x00\x00\x00\x00\x00\x00\x00Title\x00Hello", header=True):
    def block(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, len(items) + 32, 1, flags) + bytes(8)

    return (block(0xA0000000) if header else b"") + items + block(0x80000000 if header else 0)


def v2_frame(version, fid, body, format_flags=0):
    if version == 2:
        return fid + struct.pack(">I", len(body))[1:] + body
    size = syncsafe(len(body)) if version == 4 else struct.pack(">I", len(body))
    return fid + size + bytes([0, format_flags]) + body


def unsynchronised(data):
    out = bytearray()
    for i, b in enumerate(data):
        out.append(b)
        if b == 0xFF and (i + 1 == len(data) or data[i + 1] >= 0xE0 or data[i + 1] == 0):
            out.append(0)
    return bytes(out)


JPEG = b"\xff\xd8\xff\xe0" + bytes(range(48)) + b"\xff\xd9"


def valued_tags():
    """Tags with values in every version and text encoding: (front, back)."""
    utf16 = "T\u00eftle \u6771".encode("utf-16")
    v22 = id3v2(v2_frame(2, b"TT2", b"\x01" + utf16 + b"\x00\x00") +
                v2_frame(2, b"TCO", b"\x00(17)Rock") +
                v2_frame(2, b"PIC", b"\x00JPG\x03front\x00" + JPEG) + bytes(16), version=2)
    body3 = (struct.pack(">I", 6) + bytes(6) + v2_frame(3, b"TIT2", b"\x00Title") +
             v2_frame(3, b"TXXX", b"\x00REPLAYGAIN_TRACK_GAIN\x00-6.50 dB") +
             v2_frame(3, b"COMM", b"\x00engiTunNORM\x00 0 0\x00") +
             v2_frame(3, b"APIC", b"\x00image/jpeg\x00\x03\x00" + JPEG) + bytes(16))
    v23 = b"ID3\x03\x00\xc0" + syncsafe(len(unsynchronised(body3))) + unsynchronised(body3)
    apic4 = unsynchronised(b"\x03image/jpeg\x00\x03d\x00" + JPEG)
    v24 = id3v2(syncsafe(6) + b"\x01\x00" + v2_frame(4, b"TPE1", b"\x02\x00A\x00B") +
                v2_frame(4, b"TDRC", b"\x032020-01-02") +
                v2_frame(4, b"APIC", apic4, 0x02) + bytes(16))
    v24 = v24[:5] + b"\x40" + v24[6:]
    items = [(b"Title", b"Ape title", 0), (b"Cover Art (Front)", b"c.jpg\x00" + JPEG, 2),
             (b"REPLAYGAIN_ALBUM_GAIN", b"+1.5 dB", 0)]
    ape_body = b"".join(struct.pack("<II", len(v), f) + k + b"\x00" + v for k, v, f in items)

    def block(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, len(ape_body) + 32, len(items), flags) + bytes(8)
    ape_tag = block(0xA0000000) + ape_body + block(0x80000000)
    v11 = (b"TAG" + b"Title".ljust(30, b"\0") + b"Artist".ljust(30, b"\0") + b"Album".ljust(30, b"\0") +
           b"1999" + b"Comment".ljust(28, b"\0") + b"\x00\x07\x11")
    return [(v22, [v11]), (v23, [ape_tag]), (v24, [ape_tag, v11])]


def lyrics3():
    body = b"LYRICSBEGIN" + b"IND0000210" + b"LYR00005hello"
    return body + b"%06d" % len(body) + b"LYRICS200"


def vbri_frame():
    """A Layer III frame of silence that carries a VBRI header with a table."""
    header = bytes([0xFF, 0xFB, 0x90, 0x64])  # MPEG-1, 128 kbit/s, 44100 Hz
    length = frame_length(header)
    entries = 10
    table = b"".join(struct.pack(">H", 400 + 7 * i) for i in range(entries))
    vbri = b"VBRI" + struct.pack(">HHHIIHHHH", 1, 0, 75, 400000, 1000, entries, 1, 2, 100)
    frame = header + bytes(32) + vbri + table
    return frame.ljust(length, b"\0") + header


# API scripts: (name, bytes). The operations are those of Step in
# fuzz/api_session.cpp, numbered in the order they are listed there; the
# functions of its call operation are creation and every function that takes
# a stream, numbered in the order of audio/interface/zav_functions.h.
OP_CALL, OP_NO_HANDLE, OP_NEW_FRAME, OP_COPY, OP_DROP_FRAME = 0, 1, 2, 3, 4
OP_VERSION, OP_SOURCE, OP_DAMAGE, OP_DECODE = 5, 6, 7, 8


def stream_functions():
    """The call operation's functions by name: zavCreateAudioStream and the
    entries of the function list whose handle check is not none."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "audio", "interface",
                        "zav_functions.h")
    with open(path) as f:
        text = f.read()
    # ZAV_FUNCTION(name, (parameters), bytes, check, type, (codes))
    entries = re.findall(r"^ZAV_FUNCTION\(\s*(\w+),\s*\([^)]*\),\s*\d+,\s*(\w+),", text, re.M)
    names = [name for name, check in entries if check != "none" or name == "zavCreateAudioStream"]
    return {name: i for i, name in enumerate(names)}


FN = stream_functions()


def call(name, *args):
    return bytes([OP_CALL, FN[name], *args])


def decode(n):
    return bytes([OP_DECODE, n - 1]) + bytes(n)


API_SCRIPTS = [
    ("decode", b"\x00" + decode(12)),
    (
        "seek",
        b"\x00"
        + decode(3)
        + call("zavSetRateAudioPosition", 0)
        + decode(3)
        + call("zavSetTimeAudioPosition", 16)
        + decode(2),
    ),
    (
        "convert",
        b"\x00"
        + decode(2)
        + call("zavInitAudioFrameConversion", 14)
        + call("zavConvertAudioFrame", 0)
        + bytes([OP_NEW_FRAME, 1, OP_COPY, 0, 1])
        + decode(1)
        + call("zavConvertAudioFrame", 0),
    ),
    ("callback", b"\x00" + call("zavSetUserAudioCallback", 1, 0, 0, 0, 7) + decode(4)),
    (
        "reenter",
        b"\x00" + bytes([OP_SOURCE, 8, 0]) + decode(2) + call("zavDestroyAudioStream") + decode(2),
    ),
    (
        "positions",
        b"\x00"
        + decode(2)
        + call("zavGetRateAudioPosition", 1)
        + call("zavGetTimeAudioPosition", 1)
        + call("zavGetAbsAudioPosition", 1)
        + call("zavSetActiveAudioLayer", 4)
        + decode(2)
        + call("zavGetActiveAudioLayer", 1),
    ),
    (
        "settings",
        b"\x00"
        + b"".join(
            call(n, 1)
            for n in (
                "zavSetAudioSP_DynRangeCompression",
                "zavGetAudioSP_DynRangeCompression",
                "zavSetAudioSP_System",
                "zavGetAudioSP_System",
            )
        ),
    ),
]


def main():
    out, work, streams = sys.argv[1], sys.argv[2], sys.argv[3:]
    corpus = Corpus(out)
    layer3_frames = []
    for path in streams:
        if not os.path.isfile(path):
            continue
        name = os.path.splitext(os.path.basename(path))[0]
        with open(path, "rb") as f:
            data = f.read()
        for target in ("decode", "decode_opt"):
            corpus.add(target, name, b"\x00" + data[:STREAM_CUT])
            corpus.add(target, name + "-odd", b"\x01" + data[5000 : 5000 + STREAM_CUT])
        for script_name, script in API_SCRIPTS:
            corpus.add(
                "api", name + "-" + script_name,
                struct.pack("<H", len(script)) + script + data[:API_STREAM_CUT],
            )
        frame = first_frame(data)
        if frame and (frame[1] >> 1 & 3) == 1:
            layer3_frames.append(frame)
            corpus.add("info_frame", name, frame)
        audio = data[id3v2_length(data) :][:4096]
        for prefix in (b"\x00", b"\x01"):
            corpus.add("tags", name, prefix + data[:6144] + data[-256:])
        if name.startswith("l3-cbr"):
            tag_sets = [
                (id3v2(), [id3v1()]),
                (id3v2(footer=True), [ape(), id3v1()]),
                (id3v2(version=3) + id3v2(), [lyrics3(), id3v1()]),
                (b"", [ape(header=False), lyrics3(), id3v2(footer=True)]),
            ]
            for i, (front, back) in enumerate(tag_sets + valued_tags()):
                for prefix in (b"\x00", b"\x01"):
                    corpus.add("tags", "tagged%d" % i, prefix + front + audio + b"".join(back))
    corpus.add("info_frame", "vbri", vbri_frame())
    for name in sorted(os.listdir(work)):
        if name.endswith((".mpg", ".vob")):
            with open(os.path.join(work, name), "rb") as f:
                data = f.read()[:PROGRAM_CUT]
            for prefix in (b"\x18", b"\x0b"):
                corpus.add("program_stream", os.path.splitext(name)[0], prefix + data)
        if name.endswith((".ts", ".m2ts")):
            with open(os.path.join(work, name), "rb") as f:
                data = f.read()[:PROGRAM_CUT]
            for prefix in (b"\x18", b"\x0b"):
                corpus.add("transport_stream", os.path.splitext(name)[0], prefix + data)
    for target in ("decode", "decode_opt", "api", "tags", "info_frame", "program_stream",
                   "transport_stream"):
        os.makedirs(os.path.join(out, target), exist_ok=True)


if __name__ == "__main__":
    main()
