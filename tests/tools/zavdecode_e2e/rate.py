# SPDX-License-Identifier: BSD-2-Clause
"""The rate group of the end-to-end tests."""

from runner import check
from pcm_files import read_file, wav_file, wav_frames
from mpeg_headers import walk_frames
from case import ZavdecodeTest


class Rate(ZavdecodeTest):
    """--rate."""

    def test_alias_and_distortion(self):
        """--rate: alias and distortion"""
        self.check_resampler_figures()

    def test_verbose_names_the_resampler(self):
        """--rate: -v names the resampler"""
        self.need_fixtures()
        r = self.z.decode(["-v", "--rate", "48000", self.fx("cbr128.mp3"), "-o", self.z.path("v.wav")])
        check(b"resampling 44100 Hz to 48000 Hz with " in r.stderr, "-v: %r" % r.stderr)
        r = self.z.decode(["--help"])
        check(b"--resampler" in r.stdout and b"resample the output to HZ" in r.stdout, "--help")


    def test_length(self):
        """--rate: the output's length is the input's duration at the new rate"""
        for what, name, rate, of_signal in (("48000 gapless", "cbr128.mp3", 48000, True),
                                            ("48000 VBR", "vbr.mp3", 48000, True),
                                            ("48000 from 22050 Hz", "lsf-mono.mp3", 48000, False),
                                            ("22050 from 48000 Hz", "signal.mp2", 22050, False)):
            with self.subTest("--rate " + what):
                self.need_fixtures()
                self.check_rate(name, rate, self.signal_frames() if of_signal else None)

    def check_rate(self, name, rate, gapless_frames=None):
        self.need_fixtures()
        data = read_file(self.fx(name))
        frames = walk_frames(data)
        source_rate = frames[0][1]["rate"]
        fmt, _, _, payload = wav_file(self.write_wav(name, "--rate", rate))
        check(fmt["rate"] == rate, "header rate %d" % fmt["rate"])
        got = len(payload) // (2 * fmt["channels"])
        decoded = gapless_frames if gapless_frames is not None else wav_frames(self.write_wav(name))
        duration = decoded / source_rate
        check(abs(got - duration * rate) <= 1, "%d frames at %d Hz for %.6f s (%.1f expected)" %
              (got, rate, duration, duration * rate))

    def test_same_rate(self):
        """--rate to the same rate"""
        self.need_fixtures()
        a = self.decode_bytes(["-q", "--raw", self.fx("vbr.mp3")])
        b = self.decode_bytes(["-q", "--raw", "--rate", "44100", self.fx("vbr.mp3")])
        check(a == b, "conversion to the stream's own rate changed the samples")

    def test_with_start_and_duration(self):
        """--rate with --start and --duration"""
        self.need_fixtures()
        out = self.decode_bytes(["-q", "--raw", "--rate", "48000", "--start", "0.3", "--duration", "1.1",
                                 self.fx("cbr128.mp3")])
        check(abs(len(out) // 4 - 1.1 * 48000) <= 1, "%d frames for 1.1 s" % (len(out) // 4))
