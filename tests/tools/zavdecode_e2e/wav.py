# SPDX-License-Identifier: BSD-2-Clause
"""The wav group of the end-to-end tests."""

import os
import shutil
import subprocess

from runner import check
from pcm_files import difference, read_file, read_wav, samples, wav_file
from case import ZavdecodeTest


class Wav(ZavdecodeTest):
    """WAV output."""

    def test_header_fields_and_sizes(self):
        """WAV header fields and sizes"""
        self.need_fixtures()
        out = self.z.path("cbr.wav")
        self.z.decode(["-q", self.fx("cbr128.mp3"), "-o", out])
        data = read_file(out)
        fmt, riff, size, payload = read_wav(data)
        check(fmt["tag"] == 1 and fmt["bits"] == 16 and fmt["size"] == 16, "fmt %r" % fmt)
        check(fmt["channels"] == 2 and fmt["rate"] == 44100, "fmt %r" % fmt)
        check(fmt["byte_rate"] == 44100 * 4 and fmt["align"] == 4, "fmt %r" % fmt)
        check(riff == len(data) - 8, "RIFF size %d for a file of %d bytes" % (riff, len(data)))
        check(size == len(data) - 44 == len(payload), "data size %d, file %d" % (size, len(data)))
        expected = self.signal_frames()
        check(len(payload) // 4 == expected, "%d frames, the encoded signal has %d" %
              (len(payload) // 4, expected))
        raw = self.decode_bytes(["-q", "--raw", self.fx("cbr128.mp3")])
        check(raw == payload, "--raw differs from the WAV data")

    def test_against_mpg123(self):
        """WAV against mpg123"""
        self.need_fixtures()
        if not shutil.which("mpg123"):
            self.skipTest("mpg123 not installed")
        for name in ("cbr128.mp3", "vbr.mp3", "plain128.mp3", "signal.mp2"):
            ours = wav_file(self.write_wav(name))[3]
            ref_path = self.z.path("m-ref.wav")
            subprocess.run(["mpg123", "-q", "-w", ref_path, self.fx(name)], check=True)
            theirs = wav_file(ref_path)[3]
            check(len(ours) == len(theirs), "%s: %d bytes, mpg123 %d" % (name, len(ours), len(theirs)))
            a, b = samples(ours), samples(theirs)
            best = min((difference(a[max(l, 0):], b[max(-l, 0):], 5)[0], l) for l in range(-6, 7, 2))
            check(best[1] == 0, "%s: best match with mpg123 %d frames off" % (name, best[1] // 2))
            check(best[0] < 2.0, "%s: RMS %.3f against mpg123" % (name, best[0]))

    def test_channels(self):
        """--channels 1 and 2"""
        self.need_fixtures()
        stereo = samples(wav_file(self.write_wav("cbr128.mp3"))[3])
        fmt, _, _, mono_data = wav_file(self.write_wav("cbr128.mp3", "--channels", "1"))
        mono = samples(mono_data)
        check(fmt["channels"] == 1 and fmt["align"] == 2, "fmt %r" % fmt)
        check(len(mono) * 2 == len(stereo), "mono %d, stereo %d samples" % (len(mono), len(stereo)))
        for i in range(0, len(mono), 97):
            s = stereo[2 * i] + stereo[2 * i + 1]
            check(mono[i] == int(s / 2), "frame %d: %d from %d, %d" %
                  (i, mono[i], stereo[2 * i], stereo[2 * i + 1]))
        single = samples(self.raw(self.fx("lsf-mono.mp3")))
        fmt, _, _, dup = wav_file(self.write_wav("lsf-mono.mp3", "--channels", "2", "--no-gapless"))
        dup = samples(dup)
        check(fmt["channels"] == 2 and len(dup) == 2 * len(single), "duplicated length")
        check(all(dup[2 * i] == dup[2 * i + 1] == single[i] for i in range(len(single))),
              "channels not duplicated")

    def test_default_output_name(self):
        """default output name"""
        self.need_fixtures()
        d = self.scratch_dir()
        song = os.path.join(d, "my.song.mp3")
        shutil.copy(self.fx("plain128.mp3"), song)
        self.z.decode(["-q", song])
        check(os.path.isfile(os.path.join(d, "my.song.wav")), "no my.song.wav beside the input")
        self.z.decode(["-q", "--raw", song])
        check(os.path.isfile(os.path.join(d, "my.song.raw")), "no my.song.raw beside the input")
        check(read_file(os.path.join(d, "my.song.raw")) == wav_file(os.path.join(d, "my.song.wav"))[3],
              "raw and WAV data differ")

    def test_header_on_a_pipe(self):
        """WAV header on a pipe"""
        self.need_fixtures()
        # Through a pipe, the header cannot be rewritten: it says "to the end".
        p = subprocess.Popen(self.z.command(["-q", self.fx("cbr128.mp3"), "-o", "-"]),
                             stdout=subprocess.PIPE)
        data = p.stdout.read()
        check(p.wait() == 0, "status %d" % p.returncode)
        fmt, riff, size, payload = read_wav(data)
        check(riff == 0xFFFFFFFF and size == 0xFFFFFFFF, "sizes %x %x on a pipe" % (riff, size))
        check(payload == wav_file(self.write_wav("cbr128.mp3"))[3], "pipe data differs from file data")
