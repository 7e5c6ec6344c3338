# SPDX-License-Identifier: BSD-2-Clause
"""The damage group of the end-to-end tests: error check words and streams
cut short, counted as damage."""

import json
import re

from runner import check
from pcm_files import read_file
from mpeg_headers import walk_frames
from case import ZavdecodeTest


# Streams with error check words in every frame, from tests/fixtures/tools.sh.
PROTECTED = ("cbr-crc.mp3", "vbr-crc.mp3", "crc-lsf.mp3", "signal-crc.mp2", "crc-b.mp2",
             "crc-c.mp2", "crc-d.mp2", "crc-joint.mp2", "crc-mono.mp2", "crc-lsf.mp2",
             "signal-crc.mp1", "crc-lsf.mp1")


def protected_end(data, pos, h):
    """The first byte after what the check word protects, where this module
    can tell without the Layer II allocation tables: the side information of
    Layer III, the allocation of Layer I."""
    if h["layer"] == 3:
        lsf = h["version"] != 1
        return pos + 6 + ((9 if lsf else 17) if h["channels"] == 1 else (17 if lsf else 32))
    if h["layer"] == 1:
        bound = 32
        if h["mode"] == 1:
            bound = 4 * (((data[pos + 3] >> 4) & 3) + 1)
        return pos + 6 + (4 * (h["channels"] * bound + 32 - bound)) // 8
    return None


class Damage(ZavdecodeTest):
    """What counts as damage, how it is told, and what it does to the status."""

    def test_error_check_words(self):
        """error check words of Layers I, II and III"""
        self.need_fixtures()
        for name in PROTECTED:
            with self.subTest(name):
                self.check_protected(name)

    def check_protected(self, name):
        path = self.fx(name)
        data = read_file(path)
        frames = walk_frames(data)
        check(all(((data[p + 1] & 1) == 0) for p, _ in frames), "%s: not every frame is protected" % name)
        clean = self.z.run(["--strict", "--raw", path, "-o", "-"])
        check(clean.returncode == 0 and clean.stderr == b"", "%s: a clean stream gives %d %r" %
              (name, clean.returncode, clean.stderr))
        chosen = frames[5:20]
        # what is flipped: the byte and bit, from a frame's start and header;
        # whether the word must then fail
        flips = [("the check word", lambda p, h: (p + 4, 0x01), True),
                 ("the first protected bit", lambda p, h: (p + 6, 0x80), True)]
        if protected_end(data, *frames[0]) is not None:
            flips.append(("the first bit after what is protected",
                          lambda p, h: (protected_end(data, p, h), 0x80), False))
        for what, where, fails in flips:
            damaged = bytearray(data)
            for pos, h in chosen:
                at, bit = where(pos, h)
                damaged[at] ^= bit
            out = self.z.path("crc-" + name)
            with open(out, "wb") as f:
                f.write(damaged)
            r = self.z.run(["--raw", out, "-o", "-"])
            err = r.stderr.decode(errors="replace")
            reported = [int(b) for b in re.findall(r"\(byte (\d+)\) fails its error check", err)]
            want = [p for p, _ in chosen] if fails else []
            check(r.returncode == 0 and reported == want, "%s, %s: status %d, reports at %r, not %r" %
                  (name, what, r.returncode, reported, want))
            # Such frames still decode: nothing is left out.
            check(len(r.stdout) == len(clean.stdout), "%s, %s: %d bytes, %d undamaged" %
                  (name, what, len(r.stdout), len(clean.stdout)))
            if what == "the check word":
                check(r.stdout == clean.stdout, "%s: the decode changed with the check word" % name)
                check("15 frames fail their error check" in err, "%s: no count: %r" % (name, err))
            strict = self.z.run(["--strict", "-q", out, "-o", self.z.path("crc.wav")])
            check(strict.returncode == (3 if fails else 0), "%s, %s: --strict gives %d" %
                  (name, what, strict.returncode))
            quiet = self.z.run(["-q", out, "-o", self.z.path("crc.wav")])
            check(quiet.stderr == b"", "%s: -q printed %r" % (name, quiet.stderr))

    def test_streams_cut_short(self):
        """a stream cut inside a frame: one warning, --strict fails it, --info agrees"""
        self.need_fixtures()
        outcomes = set()
        # the file, the frame cut and where in it
        for name, which, share in (("cbr128.mp3", -1, 0.97), ("cbr128.mp3", 47, 0.5),
                                   ("vbr.mp3", -1, 0.1), ("lsf-mono.mp3", -1, 0.1),
                                   ("lsf-mono.mp3", 47, 0.99), ("signal.mp2", 50, 0.5),
                                   ("signal-crc.mp1", 30, 0.5)):
            with self.subTest("%s cut in frame %d" % (name, which)):
                data = read_file(self.fx(name))
                frames = walk_frames(data)
                pos, h = frames[which]
                path = self.z.path("cut-" + name)
                with open(path, "wb") as f:
                    f.write(data[:pos + int(h["length"] * share)])
                r = self.z.run([path, "-o", self.z.path("cut.wav")])
                err = r.stderr.decode(errors="replace")
                lines = err.splitlines()
                check(r.returncode == 0 and len(lines) == 1 and "truncated" in lines[0] and
                      "(byte %d)" % pos in lines[0], "status %d: %r" % (r.returncode, err))
                outcomes.add("left out" in lines[0])
                raw = self.decode_bytes(["-q", "--raw", path])
                info = json.loads(self.z.decode(["--info", "--json", path]).stdout)
                check(info["truncated"] and info["samples"] * 2 * h["channels"] == len(raw),
                      "--info gives %d samples, the decode %d" % (info["samples"], len(raw) // (2 * h["channels"])))
                strict = self.z.run(["--strict", path, "-o", self.z.path("cut.wav")])
                check(strict.returncode == 3 and b"--strict" in strict.stderr, "--strict: %d %r" %
                      (strict.returncode, strict.stderr))
                quiet = self.z.run(["-q", path, "-o", self.z.path("cut.wav")])
                check(quiet.stderr == b"", "-q printed %r" % quiet.stderr)
        # The cases include a last frame that still decodes and one that cannot.
        check(outcomes == {True, False}, "outcomes %r" % outcomes)
