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
