# SPDX-License-Identifier: BSD-2-Clause
"""The seek group of the end-to-end tests."""

import json

from runner import check
from pcm_files import difference, read_file, samples
from mpeg_headers import walk_frames
from case import ZavdecodeTest


class Seek(ZavdecodeTest):
    """--start and --duration."""

    def test_start(self):
        """--start on the fixtures: exact, on standard input, estimated (--fuzzy)"""
        for what, name, extra, kw in (
                ("on CBR Layer III", "cbr128.mp3", [], {}),
                ("on VBR Layer III", "vbr.mp3", [], {}),
                ("without information frame", "plain128.mp3", [], {}),
                ("on Layer II", "signal.mp2", [], {}),
                ("in a program stream", "system.mpg", ["--stream", "1"], {}),
                ("on standard input", "vbr.mp3", [], dict(stdin=True)),
                ("--fuzzy on VBR", "vbr.mp3", ["--fuzzy"],
                 dict(tolerance_frames=2, exact=False)),
                ("--fuzzy on CBR", "cbr128.mp3", ["--fuzzy"],
                 dict(tolerance_frames=1, exact=False))):
            with self.subTest("--start " + what):
                self.seek_fixture(name, extra, **kw)

    def test_start_on_layer_1(self):
        """--start on Layer I"""
        self.need_shared()
        self.seek_case(self.vector("l1-fl2.bit"), ["--no-gapless"], [0.3], 384, 2)

    def test_duration(self):
        """--duration"""
        self.need_fixtures()
        for name, seconds in (("vbr.mp3", 0.75), ("signal.mp2", 1.2)):
            for start in (0, 0.4):
                out = self.decode_bytes(["-q", "--raw", "--start", start, "--duration", seconds,
                                         self.fx(name)])
                rate = walk_frames(read_file(self.fx(name)))[0][1]["rate"]
                check(len(out) // 4 == round(seconds * rate), "%s: %d frames for %s s" %
                      (name, len(out) // 4, seconds))

    def seek_case(self, path, extra, seconds, spf, channels, tolerance_frames=1, exact=True,
                  stdin=False):
        args = ["-q", "--raw"] + extra
        full = samples(self.decode_bytes(args + [path]))
        rate = None
        info = json.loads(self.z.decode(["--info", "--json"] + extra + [path]).stdout)
        rate = info["sample_rate"]
        for t in seconds:
            if stdin:
                part = samples(self.decode_bytes(args + ["--start", t, "-"], stdin=read_file(path)))
            else:
                part = samples(self.decode_bytes(args + ["--start", t, path]))
            expected = round(t * rate)
            check(len(part) > channels * 256, "--start %s: only %d samples" % (t, len(part)))
            frame_bytes = 2 * channels
            full_bytes, part_bytes = full.tobytes(), part.tobytes()
            low = max(0, expected - 3 * spf) * frame_bytes
            at = full_bytes.find(part_bytes[:2048 * frame_bytes], low,
                                 (expected + 3 * spf) * frame_bytes + 2048 * frame_bytes)
            if exact:
                # After the warm-up frames the decoder's state is what it is
                # in a decode from the start: the samples are the same.
                check(at >= 0 and at % frame_bytes == 0, "--start %s: not a part of the full decode" % t)
                offset = at // frame_bytes
                check(offset == expected, "--start %s landed at %d, asked %d" % (t, offset, expected))
                check(full_bytes[at:at + len(part_bytes)] == part_bytes,
                      "--start %s: samples differ from the full decode" % t)
                continue
            # An estimated seek may land elsewhere and start with the reservoir
            # empty: find where a later stretch matches best.
            skip = 4 * spf * channels
            probe = part[skip:skip + channels * 128]
            best = None
            for offset in range(max(0, expected - 3 * spf), expected + 3 * spf + 1):
                base = offset * channels + skip
                rms, largest, n = difference(full[base:base + len(probe)], probe)
                if n == len(probe) and (best is None or rms < best[0]):
                    best = (rms, offset)
            check(best is not None, "--start %s: no match in the full decode" % t)
            rms, offset = best
            print("      --start %s: landed %d samples from the time asked" % (t, offset - expected))
            check(abs(offset - expected) <= tolerance_frames * spf,
                  "--start %s landed at sample %d, asked %d" % (t, offset, expected))
            check(rms < 1.0, "--start %s: no match (RMS %.2f)" % (t, rms))

    def seek_fixture(self, name, extra=(), **kw):
        self.need_fixtures()
        h = walk_frames(read_file(self.fx(name)))[0][1] if name.endswith(("mp3", "mp2")) else None
        spf = h["spf"] if h else 1152
        self.seek_case(self.fx(name), list(extra), [0.5, 1.37], spf, 2, **kw)
