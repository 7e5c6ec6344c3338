# SPDX-License-Identifier: BSD-2-Clause
"""The gapless group of the end-to-end tests."""

import json
import struct

from runner import check
from pcm_files import read_file, wav_file
from mpeg_headers import info_frame_fields, walk_frames
from tag_builders import id3v1, id3v2_text
from case import ZavdecodeTest


class Gapless(ZavdecodeTest):
    """Gapless trimming, part by part."""

    def test_trimmed_to_the_signal(self):
        """gapless CBR and VBR, with and without error check words"""
        for name, kind in (("cbr128.mp3", "CBR (Info frame, LAME tag)"),
                           ("vbr.mp3", "VBR (Xing frame, LAME tag)"),
                           ("cbr-crc.mp3", "CBR with error check words"),
                           ("vbr-crc.mp3", "VBR with error check words")):
            with self.subTest(kind):
                self.check_gapless(name)

    def check_gapless(self, name):
        self.need_fixtures()
        data = read_file(self.fx(name))
        frames = walk_frames(data)
        spf = frames[0][1]["spf"]
        everything = self.raw(self.fx(name))
        check(len(everything) == len(frames) * spf * 4,
              "--no-gapless: %d bytes for %d frames" % (len(everything), len(frames)))
        trimmed = wav_file(self.write_wav(name))[3]
        expected = self.signal_frames()
        check(len(trimmed) // 4 == expected, "gapless: %d frames, the signal has %d" %
              (len(trimmed) // 4, expected))
        # The trimmed output is a contiguous part of the full decode.
        start = everything.find(trimmed[:4096])
        check(start >= 0 and everything[start:start + len(trimmed)] == trimmed,
              "gapless output is not a part of the full decode")
        check(start // 4 >= spf, "the information frame's block was not left out")

    def test_no_information_frame(self):
        """no information frame"""
        self.need_fixtures()
        frames = walk_frames(read_file(self.fx("plain128.mp3")))
        out = wav_file(self.write_wav("plain128.mp3"))[3]
        check(len(out) == len(frames) * 1152 * 4, "without an information frame nothing is trimmed")

    def test_joined_files_part_by_part(self):
        """joined files, part by part"""
        self.need_fixtures()
        parts = {}
        for name in ("cbr128.mp3", "sweep.mp3", "vbr.mp3", "plain128.mp3"):
            parts[name] = (read_file(self.fx(name)), self.decode_bytes(["-q", "--raw", self.fx(name)]))
        a, b, c, plain = (parts[n] for n in ("cbr128.mp3", "sweep.mp3", "vbr.mp3", "plain128.mp3"))
        # Every part keeps its own delay and padding: the join gives exactly
        # the parts' samples, also with tags between them and a part without
        # an information frame in front.
        for label, members, between in (("a+b", (a, b), b""), ("b+a+c", (b, a, c), b""),
                                        ("a+tags+b", (a, b), id3v1() + id3v2_text()),
                                        ("plain+a", (plain, a), b"")):
            path = self.z.path("joined.mp3")
            with open(path, "wb") as f:
                f.write(between.join(m[0] for m in members))
            r = self.z.decode(["--raw", path, "-o", "-"])
            want = b"".join(m[1] for m in members)
            check(r.stdout == want, "%s: %d bytes, the parts give %d" % (label, len(r.stdout), len(want)))
            check(b"warning" not in r.stderr, "%s: %r" % (label, r.stderr))
            info = json.loads(self.z.decode(["--info", "--json", path]).stdout)
            check(info["samples"] == len(want) // 4, "%s: --info %d samples" % (label, info["samples"]))
            check(len(info["parts"]) == len(members) and
                  [p["samples"] for p in info["parts"]] == [len(m[1]) // 4 for m in members],
                  "%s: parts %r" % (label, info["parts"]))
        # --start in the second part, exactly where the whole decode has it.
        path = self.z.path("joined.mp3")
        with open(path, "wb") as f:
            f.write(a[0] + b[0])
        whole = a[1] + b[1]
        start = len(a[1]) // 4 + 22050
        part = self.decode_bytes(["-q", "--raw", "--start", "%.6f" % (start / 44100), path])
        check(part == whole[start * 4:], "--start in the second part: %d bytes, %d expected" %
              (len(part), len(whole) - start * 4))
        r = self.z.decode(["-v", path, "-o", self.z.path("joined.wav")])
        check(b"part 2" in r.stderr, "-v does not name the second part: %r" % r.stderr)


    def test_damaged_frame_count(self):
        """Info and Xing frame count damaged"""
        for name in ("cbr128.mp3", "vbr.mp3"):
            with self.subTest(name):
                self.check_damaged_count(name)

    def check_damaged_count(self, name):
        self.need_fixtures()
        data = bytearray(read_file(self.fx(name)))
        frames_at, delay = info_frame_fields(data)
        full = self.raw(self.fx(name))
        audio_frames = len(walk_frames(bytes(data))) - 1
        for count in (0, 1):
            data[frames_at:frames_at + 4] = struct.pack(">I", count)
            path = self.z.path("count%d.mp3" % count)
            with open(path, "wb") as f:
                f.write(data)
            r = self.z.decode(["-v", "--raw", path, "-o", "-"])
            # The stream wins: every frame after the delays is kept.
            want = full[(1152 + delay + 529) * 4:]
            check(r.stdout == want, "count %d: %d bytes, %d expected" % (count, len(r.stdout), len(want)))
            check(b"counts %d frames" % count in r.stderr, "-v: %r" % r.stderr)
            info = json.loads(self.z.decode(["--info", "--json", path]).stdout)
            check(info["frames"] == audio_frames and info["samples"] == len(want) // 4 and
                  info["duration_source"] == "scan", "count %d: --info %r" % (count, info))
