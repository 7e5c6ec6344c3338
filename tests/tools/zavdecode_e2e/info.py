# SPDX-License-Identifier: BSD-2-Clause
"""The info group of the end-to-end tests."""

import json

from runner import check
from pcm_files import read_file
from mpeg_headers import walk_frames
from case import ZavdecodeTest


class Info(ZavdecodeTest):
    """--info, --version, --help and the progress line."""

    def test_info(self):
        """--info"""
        self.need_fixtures()
        signal_frames = self.signal_frames()
        for name, source, variable in (("cbr128.mp3", "info", False), ("vbr.mp3", "xing", True),
                                       ("plain128.mp3", "scan", False)):
            data = read_file(self.fx(name))
            frames = walk_frames(data)
            h = frames[len(frames) // 2][1]
            info = json.loads(self.z.decode(["--info", "--json", self.fx(name)]).stdout)
            check(info["duration_source"] == source, "%s: source %r" % (name, info["duration_source"]))
            check(info["sample_rate"] == h["rate"] and info["channels"] == h["channels"] and
                  info["layer"] == h["layer"] and info["version"] == "MPEG-1", "%s: %r" % (name, info))
            check(info["bit_rate"]["variable"] == variable, "%s: bit rate %r" % (name, info["bit_rate"]))
            audio_frames = len(frames) - (0 if source == "scan" else 1)
            check(info["frames"] == audio_frames, "%s: %d frames, the walk finds %d" %
                  (name, info["frames"], audio_frames))
            kbps = sorted(set(f[1]["kbps"] for f in frames[(0 if source == "scan" else 1):]))
            check(info["bit_rate"]["min"] == kbps[0] * 1000 and info["bit_rate"]["max"] == kbps[-1] * 1000,
                  "%s: range %r, frames %r" % (name, info["bit_rate"], kbps))
            want = signal_frames if source != "scan" else len(frames) * 1152
            check(info["samples"] == want, "%s: %d samples, %d expected" % (name, info["samples"], want))
            check(abs(info["duration"] - want / h["rate"]) < 1e-5, "%s: duration" % name)
            text = self.z.decode(["--info", self.fx(name)]).stdout.decode()
            check("Duration:" in text and "%d samples" % want in text and "Layer III" in text,
                  "%s: text %r" % (name, text))
            expect = {"info": "from the Info header", "xing": "from the Xing header",
                      "scan": "counted by a header scan"}[source]
            check(expect in text, "%s: %r not in the text" % (name, expect))
        info = json.loads(self.z.decode(["--info", "--json", self.fx("lsf-mono.mp3")]).stdout)
        check(info["version"] == "MPEG-2" and info["channels"] == 1 and info["sample_rate"] == 22050 and
              info["mode"] == "single channel", "lsf-mono: %r" % info)
        info = json.loads(self.z.decode(["--info", "--json", self.fx("system.mpg")]).stdout)
        check(info["container"] == "MPEG-1 system stream" and info["layer"] == 2, "system: %r" % info)
        info = json.loads(self.z.decode(["--info", "--json", self.fx("program.vob")]).stdout)
        check(info["container"] == "MPEG-2 program stream" and info["layer"] == 3, "program: %r" % info)

    def test_progress_counts_against_the_range(self):
        """progress counts against the range"""
        self.need_fixtures()
        if self.z.wine:
            self.skipTest("no terminal under Wine")
        for extra, total in ((["--start", "1"], b"/ 0:01.4"), (["--start", "0.5", "--duration", "1.5"], b"/ 0:01.5")):
            seen = self.on_terminal(extra + [self.fx("vbr.mp3"), "-o", self.z.path("p.wav")])
            check(total in seen, "%r: the progress line does not count against the range: %r" % (extra, seen))

    def test_version_and_help(self):
        """--version and --help"""
        r = self.z.decode(["--version"])
        check(r.stdout.startswith(b"zavdecode ") and b"version 1.75, build GN" in r.stdout,
              "--version: %r" % r.stdout)
        r = self.z.run(["--version", "--lib", "opt"])
        check(r.returncode == 0 and (b"build OP" in r.stdout or b"not available" in r.stdout),
              "--version --lib opt: %r" % r.stdout)
        r = self.z.decode(["--help"])
        check(r.stdout.startswith(b"Usage: zavdecode") and b"--stream" in r.stdout, "--help")

    def test_quiet_success(self):
        """quiet success, -v"""
        self.need_fixtures()
        r = self.z.decode([self.fx("cbr128.mp3"), "-o", self.z.path("q.wav")])
        check(r.stdout == b"" and r.stderr == b"", "success was not quiet: %r %r" % (r.stdout, r.stderr))
        r = self.z.decode(["-v", self.fx("cbr128.mp3"), "-o", self.z.path("q.wav")])
        check(b"LAME" in r.stderr and b"wrote" in r.stderr, "-v said %r" % r.stderr)

    def test_progress_line_on_a_terminal(self):
        """progress line on a terminal"""
        self.need_fixtures()
        if self.z.wine:
            self.skipTest("no terminal under Wine")
        seen = self.on_terminal([self.fx("vbr.mp3"), "-o", self.z.path("p.wav")])
        check(b"%" in seen and b"/ 0:02.4" in seen and b"\r" in seen,
              "no progress line on a terminal: %r" % seen)
