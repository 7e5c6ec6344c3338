# SPDX-License-Identifier: BSD-2-Clause
"""The joined group of the end-to-end tests: files joined with cat whose
parts differ in rate or channels, and the progress over every part."""

import json
import os

from runner import check
from pcm_files import read_file, read_wav
from tag_builders import id3v1, id3v2
from case import ZavdecodeTest


def resampled_length(frames, rate_in, rate_out):
    return (2 * frames * rate_out + rate_in) // (2 * rate_in)


class Joined(ZavdecodeTest):
    """Joined parts keep their speed: converted to the first part's format."""

    # the parts, and what each one is (rate, channels); "tags" stands for
    # tags between them
    JOINS = ((("cbr128.mp3", "cbr48.mp3"), ((44100, 2), (48000, 2))),
             (("cbr128.mp3", "tags", "cbr48.mp3"), ((44100, 2), (48000, 2))),
             (("cbr128.mp3", "lsf-mono.mp3"), ((44100, 2), (22050, 1))),
             (("plain128.mp3", "plain48.mp3"), ((44100, 2), (48000, 2))),
             (("cbr48.mp3", "cbr128.mp3", "lsf-mono.mp3", "cbr48.mp3"),
              ((48000, 2), (44100, 2), (22050, 1), (48000, 2))))

    def join(self, names):
        path = self.z.path("joined-" + "-".join(os.path.splitext(n)[0] for n in names) + ".mp3")
        with open(path, "wb") as f:
            for n in names:
                f.write(id3v1() + id3v2() if n == "tags" else read_file(self.fx(n)))
        return path

    def test_parts_are_converted_to_the_first(self):
        """parts at other rates and channel counts, with and without --rate"""
        self.need_fixtures()
        for names, formats in self.JOINS:
            for rate in (None, 32000):
                with self.subTest(" + ".join(names) + (" --rate %d" % rate if rate else "")):
                    self.check_join(names, formats, rate)

    def check_join(self, names, formats, rate):
        path = self.join(names)
        out_rate, channels = rate or formats[0][0], formats[0][1]
        # Each part on its own, taken to the output's format.
        want = b"".join(self.decode_bytes(["-q", "--raw", "--rate", out_rate, "--channels", channels,
                                           self.fx(n)]) for n in names if n != "tags")
        extra = ["--rate", rate] if rate else []
        r = self.z.decode(["--raw", path, "-o", "-"] + extra)
        check(r.stdout == want, "%d bytes, the parts give %d" % (len(r.stdout), len(want)))
        lines = r.stderr.decode(errors="replace").splitlines()
        changes = [i for i in range(1, len(formats)) if formats[i] != formats[i - 1]]
        check(len(lines) == len(changes), "%d lines for %d changes: %r" % (len(lines), len(changes), lines))
        for line, i in zip(lines, changes):
            outcome = ("written as it is" if formats[i] == (out_rate, channels)
                       else "converted to %d Hz" % out_rate)
            check("part %d at " % (i + 1) in line and "%d Hz" % formats[i][0] in line and
                  "%d Hz" % formats[i - 1][0] in line and outcome in line,
                  "the line for part %d: %r" % (i + 1, line))
        fmt, _, _, payload = read_wav(self.z.decode(["-q", path, "-o", "-"] + extra).stdout)
        check(fmt["rate"] == out_rate and fmt["channels"] == channels and payload == want,
              "WAV: %r, %d bytes" % (fmt, len(payload)))
        check(self.z.decode(["-q", "--raw", path, "-o", "-"] + extra).stderr == b"", "-q is not quiet")
        if rate:
            return
        info = json.loads(self.z.decode(["--info", "--json", path]).stdout)
        check([(p["sample_rate"], p["channels"]) for p in info["parts"]] == list(formats),
              "--info parts: %r" % info["parts"])
        check(info["samples"] == len(want) // (2 * channels), "--info: %d samples, the decode %d" %
              (info["samples"], len(want) // (2 * channels)))
        text = self.z.decode(["--info", path]).stdout.decode()
        check(all("%d Hz" % f[0] in text for f in formats), "--info text: %r" % text)

    def test_length_of_the_signal(self):
        """a 44.1 kHz and a 48 kHz part: both parts' signal, at 44.1 kHz"""
        self.need_fixtures()
        path = self.join(("cbr128.mp3", "cbr48.mp3"))
        out = self.z.path("joined.wav")
        self.z.decode(["-q", path, "-o", out])
        fmt, _, _, payload = read_wav(read_file(out))
        want = self.signal_frames() + resampled_length(self.signal_frames("signal48.wav"), 48000, 44100)
        check(fmt["rate"] == 44100 and len(payload) // 4 == want,
              "%d frames at %d Hz, the two signals make %d" % (len(payload) // 4, fmt["rate"], want))

    def test_windows_across_a_change(self):
        """--start and --duration across a change of rate"""
        self.need_fixtures()
        path = self.join(("cbr128.mp3", "cbr48.mp3"))
        whole = self.decode_bytes(["-q", "--raw", path])
        for start, duration in ((0, 3.0), (2.0, 1.0), (1.0, None), (3.0, None)):
            with self.subTest("--start %s --duration %s" % (start, duration)):
                args = ["-q", "--raw", "--start", start, path] + (["--duration", duration] if duration else [])
                got = self.decode_bytes(args)
                begin = round(start * 44100) * 4
                end = begin + round(duration * 44100) * 4 if duration else len(whole)
                check(len(got) == end - begin, "%d bytes, %d expected" % (len(got), end - begin))
                if start < 2.4:
                    # A window that begins in the first part is the whole decode's.
                    check(got == whole[begin:end], "not the whole decode's samples")

    def test_progress_counts_every_part(self):
        """progress counts every part"""
        self.need_fixtures()
        if self.z.wine:
            self.skipTest("no terminal under Wine")
        for names, total in ((("cbr128.mp3",) * 3, b"/ 0:07.2"), (("cbr128.mp3", "cbr48.mp3"), b"/ 0:04.8")):
            with self.subTest(" + ".join(names)):
                seen = self.on_terminal([self.join(names), "-o", self.z.path("p.wav")])
                check(total in seen, "the progress line does not count every part: %r" % seen[-200:])
