# SPDX-License-Identifier: BSD-2-Clause
"""Tags built here: ID3v2, ID3v1, APE and Lyrics3, some with bytes that look like frames."""

import struct


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


# Bytes that look like an MPEG-1 Layer III frame header, so that a decoder
# reading a tag as audio would find "frames" in it.
FAKE_SYNC = b"\xff\xfb\x90\x64" * 64


def id3v2(version=3, footer=False):
    text = b"\x00zavdecode test title"
    frame = b"TIT2" + (syncsafe(len(text)) if version == 4 else struct.pack(">I", len(text))) + \
        b"\x00\x00" + text
    junk = b"\x00image/jpeg\x00\x03\x00" + FAKE_SYNC
    frame += b"APIC" + (syncsafe(len(junk)) if version == 4 else struct.pack(">I", len(junk))) + \
        b"\x00\x00" + junk
    body = frame + b"\x00" * 700
    flags = 0x10 if footer else 0
    tag = b"ID3" + bytes([version, 0, flags]) + syncsafe(len(body)) + body
    if footer:
        tag += b"3DI" + bytes([version, 0, flags]) + syncsafe(len(body))
    return tag


def ape_tag(header=True):
    items = b""
    for key, value in ((b"Title", b"zavdecode"), (b"Cover", FAKE_SYNC)):
        items += struct.pack("<II", len(value), 0) + key + b"\x00" + value
    size = len(items) + 32

    def block(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, size, 2, flags) + b"\x00" * 8
    return (block(0xA0000000) if header else b"") + items + block(0x80000000 if header else 0)


def id3v1():
    return b"TAG" + b"zavdecode".ljust(30, b"\x00") + b"\xff" * 30 + b"\x00" * 64 + b"\x01"


def id3v2_text(title=b"joined part"):
    """An ID3v2.3 tag of text only: nothing in it looks like a frame header."""
    text = b"\x00" + title
    body = b"TIT2" + struct.pack(">I", len(text)) + b"\x00\x00" + text + b"\x00" * 200
    return b"ID3" + bytes([3, 0, 0]) + syncsafe(len(body)) + body


def lyrics3():
    body = b"LYRICSBEGIN" + b"IND00003" + b"110" + b"LYR00010" + b"\xff\xfb\x90\x64abcdef"
    return body + b"%06d" % len(body) + b"LYRICS200"


# Tags with values, as the formats define them, for reading them back.

def _size(n, version):
    if version == 2:
        return struct.pack(">I", n)[1:]
    return syncsafe(n) if version == 4 else struct.pack(">I", n)


def _unsynchronised(data):
    out = bytearray()
    for i, b in enumerate(data):
        out.append(b)
        if b == 0xFF and (i + 1 == len(data) or data[i + 1] >= 0xE0 or data[i + 1] == 0):
            out.append(0)
    return bytes(out)


ENCODINGS = {"latin-1": (0, "latin-1", b"\x00"), "utf-16": (1, "utf-16", b"\x00\x00"),
             "utf-16be": (2, "utf-16-be", b"\x00\x00"), "utf-8": (3, "utf-8", b"\x00")}


def encoded(text, encoding):
    """An ID3v2 string: its bytes and terminator (UTF-16 with a byte order mark)."""
    code, codec, end = ENCODINGS[encoding]
    return text.encode(codec) + end


def frame(version, fid, body, format_flags=0):
    header = fid.encode() + _size(len(body), version)
    if version > 2:
        header += bytes([0, format_flags])
    return header + body


def text_frame(version, fid, text, encoding="latin-1"):
    return frame(version, fid, bytes([ENCODINGS[encoding][0]]) + encoded(text, encoding))


def user_text_frame(version, description, value, encoding="latin-1"):
    return frame(version, "TXX" if version == 2 else "TXXX", bytes([ENCODINGS[encoding][0]]) +
                 encoded(description, encoding) + encoded(value, encoding))


def comment_frame(version, text, description="", encoding="latin-1"):
    return frame(version, "COM" if version == 2 else "COMM", bytes([ENCODINGS[encoding][0]]) +
                 b"eng" + encoded(description, encoding) + encoded(text, encoding))


def picture_frame(version, mime, picture_type, description, data, encoding="latin-1"):
    if version == 2:
        kind = {"image/jpeg": b"JPG", "image/png": b"PNG"}[mime]
        return frame(2, "PIC", bytes([ENCODINGS[encoding][0]]) + kind + bytes([picture_type]) +
                     encoded(description, encoding) + data)
    return frame(version, "APIC", bytes([ENCODINGS[encoding][0]]) + mime.encode() + b"\x00" +
                 bytes([picture_type]) + encoded(description, encoding) + data)


def id3v2_with(version, frames, unsynchronise=False, extended=False, padding=64):
    """A tag of the frames; unsynchronised as the version does it (the whole
    tag up to 2.3, each frame in 2.4), with an extended header if asked."""
    flags = (0x80 if unsynchronise else 0) | (0x40 if extended else 0)
    if version == 4 and unsynchronise:
        frames = [f[:8] + bytes([0, f[9] | 0x02]) + _unsynchronised(f[10:]) for f in frames]
        frames = [f[:4] + syncsafe(len(f) - 10) + f[8:] for f in frames]
    ext = b""
    if extended:
        ext = struct.pack(">I", 6) + b"\x00" * 6 if version == 3 else syncsafe(6) + b"\x01\x00"
    body = ext + b"".join(frames) + b"\x00" * padding
    if unsynchronise and version < 4:
        body = _unsynchronised(body)
    return b"ID3" + bytes([version, 0, flags]) + syncsafe(len(body)) + body


def ape_with(items, header=True):
    """An APEv2 tag of (key, value bytes, binary) items."""
    body = b"".join(struct.pack("<II", len(v), 2 if binary else 0) + k.encode() + b"\x00" + v
                    for k, v, binary in items)

    def block(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, len(body) + 32, len(items), flags) + \
            b"\x00" * 8
    return (block(0xA0000000) if header else b"") + body + block(0x80000000 if header else 0)


def id3v1_with(title="", artist="", album="", year="", comment="", track=None, genre=255):
    def field(text, n):
        return text.encode("latin-1")[:n].ljust(n, b"\x00")
    tail = field(comment, 28) + b"\x00" + bytes([track]) if track else field(comment, 30)
    return b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + \
        tail + bytes([genre])
