# SPDX-License-Identifier: BSD-2-Clause
"""The formats group of the end-to-end tests: --format, --rate's range,
--channels left|right and binary output on a terminal."""

import os
import pty
import shutil
import struct
import subprocess

from runner import check
from pcm_files import read_file, read_wav, samples
from mpeg_headers import walk_frames
from case import ZavdecodeTest


def widened(data, fmt):
    """The samples of fmt's little-endian bytes, in 16-bit units (floats and
    the wider integers divided down exactly)."""
    if fmt == "s16":
        return list(samples(data))
    if fmt == "s24":
        return [int.from_bytes(data[i:i + 3], "little", signed=True) / 256
                for i in range(0, len(data) - 2, 3)]
    if fmt == "s32":
        return [v / 65536 for v in struct.unpack("<%di" % (len(data) // 4), data)]
    return [v * 32768 for v in struct.unpack("<%df" % (len(data) // 4), data)]


def extensible_fields(data):
    """(valid bits, channel mask, sub-format tag, GUID tail) of a
    WAVE_FORMAT_EXTENSIBLE fmt chunk, which follows the RIFF header."""
    check(data[12:16] == b"fmt " and struct.unpack("<I", data[16:20])[0] == 40, "fmt chunk %r" % data[12:20])
    size, valid, mask, tag = struct.unpack("<HHII", data[36:48])
    check(size == 22, "extension of %d bytes" % size)
    return valid, mask, tag, data[48:60]


GUID_TAIL = bytes.fromhex("000010008000" "00aa00389b71")


class Formats(ZavdecodeTest):
    """Output sample formats, rates and channels."""

    FORMATS = (("s16", 16, 1), ("s24", 24, 1), ("s32", 32, 1), ("f32", 32, 3))

    def test_sample_formats_widen_exactly(self):
        """--format in WAV and raw: the 16-bit samples widened exactly"""
        self.need_fixtures()
        base = samples(self.decode_bytes(["-q", "--raw", self.fx("vbr.mp3")]))
        mono = samples(self.decode_bytes(["-q", "--raw", self.fx("lsf-mono.mp3")]))
        for fmt, bits, tag in self.FORMATS:
            for name, want, channels in (("vbr.mp3", base, 2), ("lsf-mono.mp3", mono, 1)):
                with self.subTest("%s %s" % (fmt, name)):
                    raw = self.decode_bytes(["-q", "--raw", "--format", fmt, self.fx(name)])
                    check(widened(raw, fmt) == list(want), "raw %s: not the widened samples" % fmt)
                    out = self.write_wav(name, "--format", fmt)
                    data = read_file(out)
                    info, riff, size, payload = read_wav(data)
                    check(payload == raw and size == len(payload) and riff == len(data) - 8,
                          "the WAV data is not the raw output: %d %d for %d bytes" % (riff, size, len(data)))
                    check(info["bits"] == bits and info["channels"] == channels and
                          info["align"] == channels * bits // 8 and
                          info["byte_rate"] == info["rate"] * channels * bits // 8, "fmt %r" % info)
                    if fmt == "s16":
                        check(info["tag"] == 1 and info["size"] == 16, "16-bit PCM: fmt %r" % info)
                    else:
                        valid, mask, sub, tail = extensible_fields(data)
                        check(info["tag"] == 0xFFFE and valid == bits and sub == tag and
                              tail == GUID_TAIL and mask == (4 if channels == 1 else 3),
                              "WAVE_FORMAT_EXTENSIBLE: %r, %d bits, mask %d, tag %d" %
                              (info, valid, mask, sub))
                    self.check_peer_reads(out, bits, tag)

    def check_peer_reads(self, path, bits, tag):
        if self.z.wine or not shutil.which("soxi"):
            return
        r = subprocess.run(["soxi", path], capture_output=True, text=True)
        check(r.returncode == 0, "sox cannot read it: %s" % r.stderr)
        encoding = "Floating Point PCM" if tag == 3 else "Signed Integer PCM"
        check("Precision      : %d-bit" % (25 if tag == 3 else bits) in r.stdout and encoding in r.stdout,
              "sox reads %r" % r.stdout)

    def test_resampled_output_keeps_its_precision(self):
        """--format with --rate: the resampler's own precision"""
        self.need_fixtures()
        args = ["-q", "--raw", "--rate", "48000", "--resampler", "sinc", self.fx("cbr128.mp3")]
        s16 = samples(self.decode_bytes(args))
        for fmt, _, _ in self.FORMATS[1:]:
            with self.subTest(fmt):
                wide = widened(self.decode_bytes(args + ["--format", fmt]), fmt)
                check(len(wide) == len(s16), "%d samples, 16-bit output has %d" % (len(wide), len(s16)))
                between = sum(1 for v in wide if v != int(v))
                check(between > len(wide) // 2, "%s: only %d of %d samples between 16-bit steps" %
                      (fmt, between, len(wide)))
                # Rounded to 16 bits (and clipped) they are the 16-bit output,
                # but where the wider rounding came within a hair of a half step.
                off = [(a, b) for a, b in zip(wide, s16) if max(-32768, min(32767, round(a))) != b]
                check(len(off) <= len(wide) // 100 and all(abs(a - b) <= 0.5 + 1e-6 for a, b in off),
                      "%s: %d samples differ from the 16-bit output: %r" % (fmt, len(off), off[:5]))

    def test_rates(self):
        """--rate from 8000 to 192000 Hz"""
        self.need_fixtures()
        frames = self.signal_frames()
        for rate in (8000, 96000, 192000):
            with self.subTest(rate):
                out = self.write_wav("cbr128.mp3", "--rate", rate, "--resampler", "sinc")
                info, _, _, payload = read_wav(read_file(out))
                want = (2 * frames * rate + 44100) // (2 * 44100)
                check(info["rate"] == rate and len(payload) // 4 == want,
                      "%d Hz: %d frames, %d expected" % (info["rate"], len(payload) // 4, want))

    def test_one_channel_of_two(self):
        """--channels left and right: one programme, or one side, as mono"""
        self.need_fixtures()
        for name in ("dual.mp2", "dual.mp3", "cbr128.mp3", "lsf-mono.mp3"):
            both = samples(self.decode_bytes(["-q", "--raw", self.fx(name)]))
            mono = walk_frames(read_file(self.fx(name)))[0][1]["channels"] == 1
            left, right = (both, both) if mono else (both[0::2], both[1::2])
            mix = both if mono else [int((a + b) / 2) for a, b in zip(left, right)]
            if name.startswith("dual"):
                # The two programmes differ, so that the cases can tell them apart.
                check(left != right, "%s has the same programme twice" % name)
            for channels, want in (("left", left), ("right", right), ("1", mix)):
                with self.subTest("%s --channels %s" % (name, channels)):
                    out = self.write_wav(name, "--channels", channels)
                    info, _, _, payload = read_wav(read_file(out))
                    check(info["channels"] == 1 and list(samples(payload)) == list(want),
                          "%d channels, %d samples: not the %s channel" %
                          (info["channels"], len(payload) // 2, channels))

    def test_no_binary_to_a_terminal(self):
        """no binary output to a terminal"""
        self.need_fixtures()
        if self.z.wine:
            self.skipTest("no terminal under Wine")
        data = read_file(self.fx("cbr128.mp3"))
        for args, stdin, says in ((["-o", "-", self.fx("cbr128.mp3")], None,
                                   "audio is not written to a terminal"),
                                  (["-"], data, "standard output is a terminal")):
            with self.subTest(" ".join(args[:2])):
                master, slave = pty.openpty()
                p = subprocess.Popen(self.z.command(args), stdout=slave, stderr=subprocess.PIPE,
                                     stdin=subprocess.PIPE if stdin else subprocess.DEVNULL)
                os.close(slave)
                _, err = p.communicate(stdin, timeout=60)
                os.set_blocking(master, False)
                try:
                    shown = os.read(master, 65536)
                except OSError:
                    shown = b""
                os.close(master)
                check(p.returncode == 1 and says.encode() in err, "status %d: %r" % (p.returncode, err))
                check(shown == b"", "%d bytes reached the terminal" % len(shown))
        r = self.z.run(["--help"])
        check(b"not a terminal" in r.stdout, "--help does not give the rule")
