#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""End-to-end tests of zavdecode, run through the binary.

    zavdecode_e2e.py --group GROUP --zavdecode PATH [--shared DIR]
                     [--fixtures DIR] [--work DIR] [--native PATH] [--wine PATH]

Each group is a unittest TestCase class (GROUPS), run test by test in the
order written; a table of like cases runs as sub-tests of one test. The exit
status is 0 when every case that ran passed, 1 on a failure, and 77 (which
ctest reports as skipped) when nothing could run, for example without the
conformance vectors or the encoder-made fixtures; with ZAV_REQUIRE_FIXTURES=1
missing fixtures are a failure instead.

Expected values come from outside the program under test: the sample count
of the signal the encoder was given, mpg123's decode, the conformance
references, frame counts from a header walk written here, the streams that
ffmpeg put into a multiplex.
"""

import argparse
import array
import json
import math
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import unittest

SKIP_STATUS = 77


def check(condition, message):
    """Fails the running case with message (unittest's failure, not an error)."""
    if not condition:
        raise AssertionError(message)


# --- running the program ----------------------------------------------------


class Runner:
    def __init__(self, args):
        self.binary = os.path.abspath(args.zavdecode)
        self.wine = args.wine
        self.work = os.path.abspath(args.work)
        os.makedirs(self.work, exist_ok=True)

    def command(self, args):
        base = [self.wine, self.binary] if self.wine else [self.binary]
        return base + [str(a) for a in args]

    def run(self, args, stdin=None, env=None, preexec=None, timeout=120, binary=None):
        command = ([binary] if binary else self.command([])) + [str(a) for a in args]
        full_env = dict(os.environ)
        full_env.pop("ZAV_LIBRARY_PATH", None)
        if env:
            full_env.update(env)
        return subprocess.run(command, input=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=full_env, preexec_fn=preexec,
                              timeout=timeout, cwd=self.work)

    def decode(self, args, **kw):
        """Runs and insists on success; returns the completed process."""
        r = self.run(args, **kw)
        check(r.returncode == 0, "zavdecode %s: status %d: %s" %
              (" ".join(map(str, args)), r.returncode, r.stderr.decode(errors="replace").strip()))
        return r

    def path(self, name):
        return os.path.join(self.work, name)


# --- file formats, read independently of the program ------------------------


def read_wav(data):
    """Returns (format fields, riff size, data size field, data bytes)."""
    check(data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a RIFF/WAVE file")
    riff = struct.unpack("<I", data[4:8])[0]
    pos, fmt, payload, data_field = 12, None, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if cid == b"fmt ":
            tag, ch, rate, byte_rate, align, bits = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
            fmt = dict(tag=tag, channels=ch, rate=rate, byte_rate=byte_rate, align=align,
                       bits=bits, size=size)
        if cid == b"data":
            data_field = size
            payload = data[pos + 8:pos + 8 + min(size, len(data) - pos - 8)]
            break
        pos += 8 + size + (size & 1)
    check(fmt is not None and payload is not None, "WAV without fmt or data chunk")
    return fmt, riff, data_field, payload


def DefaultName(name, extension=".wav"):
    return os.path.splitext(name)[0] + extension


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def wav_file(path):
    return read_wav(read_file(path))


def wav_frames(path):
    fmt, _, _, payload = wav_file(path)
    return len(payload) // (2 * fmt["channels"])


def samples(data):
    a = array.array("h")
    a.frombytes(data[:len(data) // 2 * 2])
    if sys.byteorder != "little":
        a.byteswap()
    return a


def difference(a, b, step=1):
    n = min(len(a), len(b))
    total, largest, count = 0, 0, 0
    for i in range(0, n, step):
        d = a[i] - b[i]
        total += d * d
        count += 1
        if abs(d) > largest:
            largest = abs(d)
    return (math.sqrt(total / count) if count else 0.0), largest, n


BIT_RATES = {
    (1, 1): [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
    (1, 2): [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
    (1, 3): [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (2, 1): [0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
    (2, 2): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
    (2, 3): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}


def parse_header(b):
    if len(b) < 4 or b[0] != 0xFF or (b[1] & 0xE0) != 0xE0:
        return None
    vbits, lbits = (b[1] >> 3) & 3, (b[1] >> 1) & 3
    bri, sri = b[2] >> 4, (b[2] >> 2) & 3
    if vbits == 1 or lbits == 0 or bri in (0, 15) or sri == 3:
        return None
    version = {3: 1, 2: 2, 0: 25}[vbits]
    layer = 4 - lbits
    rate = [44100, 48000, 32000][sri] // {1: 1, 2: 2, 25: 4}[version]
    kbps = BIT_RATES[(1 if version == 1 else 2, layer)][bri]
    pad = (b[2] >> 1) & 1
    mode = b[3] >> 6
    if layer == 1:
        length, spf = (12 * kbps * 1000 // rate + pad) * 4, 384
    elif layer == 2 or version == 1:
        length, spf = 144 * kbps * 1000 // rate + pad, 1152
    else:
        length, spf = 72 * kbps * 1000 // rate + pad, 576
    return dict(version=version, layer=layer, rate=rate, kbps=kbps, length=length, spf=spf,
                mode=mode, channels=1 if mode == 3 else 2)


def walk_frames(data, start=0):
    """Frame headers of an elementary stream, from the first frame on."""
    pos, frames = start, []
    while pos + 4 <= len(data):
        h = parse_header(data[pos:pos + 4])
        if h and pos + h["length"] <= len(data):
            frames.append((pos, h))
            pos += h["length"]
        elif frames:
            break
        else:
            pos += 1
    return frames


# --- tags, built here ---------------------------------------------------------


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


def info_frame_fields(data):
    """Offsets of the frame count and the LAME delay/padding in the first
    frame, an Info/Xing frame (tag at 36 or, after a check word, 38)."""
    for at in (36, 38):
        if data[at:at + 4] in (b"Info", b"Xing"):
            flags = struct.unpack(">I", data[at + 4:at + 8])[0]
            frames_at = at + 8
            lame = at + 8 + (4 if flags & 1 else 0) + (4 if flags & 2 else 0) + \
                (100 if flags & 4 else 0) + (4 if flags & 8 else 0)
            delay = (data[lame + 21] << 4) | (data[lame + 22] >> 4)
            return frames_at, delay
    raise AssertionError("no Info/Xing frame at the start")


def tone_figures(data, rate, frequency):
    """Left channel of 16-bit stereo: (level at frequency, whole level,
    noise and distortion around the best-fitting sine at frequency), in dBFS
    of a full-scale sine, away from both ends."""
    x = samples(data)[0::2]
    skip = rate // 10
    x = x[skip:len(x) - skip]
    n = len(x)
    full = 32767 / math.sqrt(2)
    w = 2 * math.pi * frequency / rate
    c = [math.cos(w * (i + skip)) for i in range(n)]
    s_ = [math.sin(w * (i + skip)) for i in range(n)]
    cc = sum(v * v for v in c)
    ss = sum(v * v for v in s_)
    cs = sum(a * b for a, b in zip(c, s_))
    xc = sum(a * b for a, b in zip(x, c))
    xs = sum(a * b for a, b in zip(x, s_))
    det = cc * ss - cs * cs
    a, b = (xc * ss - xs * cs) / det, (xs * cc - xc * cs) / det
    residual = math.sqrt(sum((x[i] - a * c[i] - b * s_[i]) ** 2 for i in range(n)) / n)
    whole = math.sqrt(sum(v * v for v in x) / n)

    def db(v):
        return 20 * math.log10(max(v, 1e-9) / full)
    return db(math.hypot(a, b) / math.sqrt(2)), db(whole), db(residual)


def lyrics3():
    body = b"LYRICSBEGIN" + b"IND00003" + b"110" + b"LYR00010" + b"\xff\xfb\x90\x64abcdef"
    return body + b"%06d" % len(body) + b"LYRICS200"


# --- the groups -------------------------------------------------------------


class ZavdecodeTest(unittest.TestCase):
    """What every group uses: the program, the data and ways to run it.

    configure() sets them once for all groups from the command line."""

    args = z = shared = fixtures = None

    @classmethod

    def configure(cls, args):
        cls.args = args
        cls.z = Runner(args)
        cls.shared = os.path.abspath(args.shared) if args.shared and os.path.isdir(
            os.path.join(args.shared, "vectors")) else None
        cls.fixtures = os.path.abspath(args.fixtures) if args.fixtures and os.path.isfile(
            os.path.join(args.fixtures, "complete")) else None

    def need_fixtures(self):
        if not self.fixtures and os.environ.get("ZAV_REQUIRE_FIXTURES") == "1":
            self.fail("ZAV_REQUIRE_FIXTURES=1 but no fixtures in %s (tests/fixtures/tools.sh "
                      "makes them)" % self.args.fixtures)
        if not self.fixtures:
            self.skipTest("encoder-made fixtures not found (run tests/fixtures/tools.sh OUTDIR and "
                          "configure with -DZAV_FIXTURE_DIR=OUTDIR)")

    def need_shared(self):
        if not self.shared:
            self.skipTest("../shared/vectors not found: conformance vectors not available")

    def fx(self, name):
        return os.path.join(self.fixtures, name)

    def vector(self, name):
        return os.path.join(self.shared, "vectors", name)

    def signal_frames(self, name="signal44.wav"):
        return wav_frames(self.fx(name))

    def decode_bytes(self, args, stdin=None):
        return self.z.decode(list(args) + ["-o", "-"], stdin=stdin).stdout

    def raw(self, path, *extra):
        return self.decode_bytes(["-q", "--raw", "--no-gapless", path] + list(extra))

    def write_wav(self, name, *extra):
        out = self.z.path("w-" + os.path.basename(name) + ".wav")
        self.z.decode(["-q", self.fx(name), "-o", out] + list(extra))
        return out

    def expect_error(self, args, status, *texts, stdin=None, **kw):
        r = self.z.run(args, stdin=stdin, **kw)
        err = r.stderr.decode(errors="replace")
        check(r.returncode == status, "%r: status %d, expected %d (%s)" %
              (args, r.returncode, status, err.strip()))
        lines = [l for l in err.splitlines() if l.strip()]
        check(lines and lines[0].startswith("zavdecode: "), "%r: message %r" % (args, err))
        for t in texts:
            check(t in err, "%r: %r not in %r" % (args, t, err))
        return r

    def scratch_dir(self):
        """A folder of the test's own in the work folder, removed after it."""
        d = tempfile.mkdtemp(dir=self.z.work)
        self.addCleanup(shutil.rmtree, d, ignore_errors=True)
        return d

    def batch_inputs(self):
        d = self.scratch_dir()
        names = []
        for name in ("cbr128.mp3", "vbr.mp3", "signal.mp2", "sweep.mp3"):
            shutil.copy(self.fx(name), os.path.join(d, name))
            names.append(name)
        return d, names

    def check_resampler_figures(self):
        self.need_fixtures()
        # A 15 kHz tone taken to 22050 Hz must leave nothing (an alias would
        # be at 7050 Hz); a 1 kHz tone to 48000 Hz keeps noise and distortion
        # below -90 dBFS. The library's linear interpolation, still there
        # with --resampler library, does neither.
        high = self.decode_bytes(["-q", "--raw", "--rate", "22050", self.fx("tone15k.mp3")])
        alias, whole, _ = tone_figures(high, 22050, 7050)
        low = self.decode_bytes(["-q", "--raw", "--rate", "48000", self.fx("tone1k.mp2")])
        _, _, distortion = tone_figures(low, 48000, 1000)
        linear = self.decode_bytes(["-q", "--raw", "--rate", "22050", "--resampler", "library",
                                    self.fx("tone15k.mp3")])
        linear_alias = tone_figures(linear, 22050, 7050)[0]
        print("      15 kHz to 22050 Hz: 7050 Hz at %.1f dBFS, everything %.1f dBFS (library: %.1f); "
              "1 kHz to 48000 Hz: noise and distortion %.1f dBFS" % (alias, whole, linear_alias, distortion))
        check(alias < -90 and whole < -90, "alias %.1f, level %.1f dBFS" % (alias, whole))
        check(distortion < -90, "noise and distortion %.1f dBFS" % distortion)
        check(linear_alias > -40, "the library's conversion: alias %.1f dBFS" % linear_alias)


class Vectors(ZavdecodeTest):
    """The conformance vectors through both library builds."""

    def test_floating_point_build(self):
        """every vector, the floating-point build (gen)"""
        self.check_vectors("gen")

    def test_fixed_point_build(self):
        """every vector, the fixed-point build (opt)"""
        self.check_vectors("opt")

    def check_vectors(self, build):
        for row in self.manifest():
            with self.subTest(vector=row["file"]):
                self.check_vector(row, build)

    def manifest(self):
        self.need_shared()
        rows = []
        with open(self.vector("manifest.tsv")) as f:
            header = f.readline().rstrip("\n").split("\t")
            for line in f:
                if line.strip():
                    rows.append(dict(zip(header, line.rstrip("\n").split("\t"))))
        return rows

    def vector_decode(self, name, build):
        r = self.z.run(["-q", "--lib", build, "--raw", "--no-gapless", self.vector(name), "-o", "-"])
        if r.returncode != 0 and b"cannot find the 'opt'" in r.stderr:
            self.skipTest("the fixed-point build is not built")
        check(r.returncode == 0, "status %d: %s" % (r.returncode, r.stderr.decode(errors="replace")))
        return samples(r.stdout)

    def check_vector(self, row, build):
        name = row["file"]
        ours = self.vector_decode(name, build)
        ref = samples(read_file(self.vector(name[:-4] + ".pcm")))
        spf = 384 if row["layer"] == "I" else 1152 if (row["layer"] == "II" or row["version"] == "MPEG-1") else 576
        modes = row["modes"].split(",")
        channels = 1 if modes == ["mono"] else 2
        frames = int(row["frames"])
        if "mono" in modes and len(modes) > 1:
            # Blocks keep their own channel count: between all-mono and all-stereo.
            check(frames * spf <= len(ours) <= frames * spf * 2,
                  "%d samples for %d frames of mixed modes" % (len(ours), frames))
            shifts = [0]
        else:
            check(len(ours) == frames * spf * channels,
                  "%d samples, %d frames x %d x %d expected" % (len(ours), frames, spf, channels))
            shifts = [k * spf * channels for k in range(5)]
        # A reference may lack the first frames (their reservoir reaches before
        # the start): the best of a few whole-frame alignments is compared.
        best = None
        for shift in shifts:
            rms, largest, n = difference(ours[shift:], ref)
            if n and (best is None or rms < best[0]):
                best = (rms, largest, n, shift)
        rms, largest, n, shift = best
        check(n >= len(ref) // 2, "only %d of %d reference samples compared" % (n, len(ref)))
        if build == "gen":
            # Full accuracy (RMS 2^-15/sqrt(12) of full scale, no sample off by
            # more than 2 LSB), widened by what the output scale of 32767
            # against the references' 32768 costs: a rounding step in about
            # mean|x|/32768 of the samples.
            mean_abs = sum(abs(v) for v in ref[:n]) / n
            limit = 0.2887 + math.sqrt(mean_abs / 32768)
            check(largest <= 2, "largest difference %d LSB" % largest)
            print("      %s/gen: %d samples, RMS %.4f (limit %.4f), max %d" % (name, n, rms, limit, largest))
            check(rms < limit, "RMS %.4f, limit %.4f" % (rms, limit))
            return
        # The fixed-point build keeps the low half of stage-one matrixing
        # values beyond 16 bits (see tests/decoder/fixed_headroom_test.cpp): such blocks differ from the
        # float build by far more than rounding. They are reported and left
        # out; every other block must meet limited accuracy.
        gen = self.vector_decode(name, "gen")
        check(len(gen) == len(ours), "%d samples, the float build gives %d" % (len(ours), len(gen)))
        block = spf * channels
        kept = wrapped = 0
        total = count = 0
        for start in range(0, min(len(ours) - shift, len(ref)), block):
            a = ours[shift + start:shift + start + block]
            g = gen[shift + start:shift + start + block]
            if max(abs(x - y) for x, y in zip(a, g)) > 256:
                wrapped += 1
                continue
            r = ref[start:start + block]
            for x, y in zip(a, r):
                total += (x - y) ** 2
                count += 1
            kept += 1
        check(kept * 2 >= kept + wrapped, "%d of %d blocks with stage-one overflow" % (wrapped, kept + wrapped))
        rms = math.sqrt(total / count)
        print("      %s/opt: %d blocks compared, %d with stage-one overflow left out, RMS %.4f (limit 4.62)" %
              (name, kept, wrapped, rms))
        check(rms < 4.62, "RMS %.4f, limit 4.62" % rms)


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


class ProgramStreams(ZavdecodeTest):
    """Streams of a multiplex."""

    def test_streams(self):
        """each stream of an MPEG-1 system stream and an MPEG-2 program stream"""
        for kind, container, elementary in (
                ("MPEG-1 system stream, two Layer II streams", "system.mpg",
                 ["signal.mp2", "sweep.mp2"]),
                ("MPEG-2 program stream, Layer III and Layer II", "program.vob",
                 ["plain48.mp3", "sweep.mp2"])):
            with self.subTest(kind):
                self.check_program_stream(container, elementary)

    def check_program_stream(self, container, elementary):
        self.need_fixtures()
        listing = json.loads(self.z.decode(["--list-streams", "--json", self.fx(container)]).stdout)
        ids = [s["stream"] for s in listing]
        check(ids == [0x1C0, 0x1C1], "streams %r" % ids)
        check(all(s["decodable"] for s in listing), "listing %r" % listing)
        outputs = []
        for number, es in enumerate(elementary):
            want = self.raw(self.fx(es))
            for spelling in (str(number), hex(0x1C0 + number)):
                got = self.raw(self.fx(container), "--stream", spelling)
                check(got == want, "--stream %s differs from decoding %s (%d and %d bytes)" %
                      (spelling, es, len(got), len(want)))
            outputs.append(want)
        check(outputs[0][:len(outputs[1])] != outputs[1][:len(outputs[0])], "the streams are the same")
        check(self.raw(self.fx(container)) == outputs[0], "default stream is not the first")
        info = json.loads(self.z.decode(["--info", "--json", "--stream", "1", self.fx(container)]).stdout)
        check(info["stream"] == 0x1C1, "--info stream %r" % info["stream"])
        h = walk_frames(read_file(self.fx(elementary[1])))[0][1]
        check(info["layer"] == h["layer"] and info["sample_rate"] == h["rate"], "info %r" % info)
        r = self.z.run(["--stream", "5", self.fx(container), "-o", self.z.path("none.wav")])
        check(r.returncode == 2 and b"has no stream 0x1c5" in r.stderr, "absent stream: %d %r" %
              (r.returncode, r.stderr))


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


class Tags(ZavdecodeTest):
    """Metadata tags before, between and after the audio."""

    def test_tags_around_the_audio(self):
        """tags around CBR with Info frame and around a stream without information frame"""
        for name in ("cbr128.mp3", "plain128.mp3"):
            with self.subTest(name):
                self.check_tags(name)

    def check_tags(self, name):
        self.need_fixtures()
        plain = read_file(self.fx(name))
        want_raw = self.raw(self.fx(name))
        want_wav = self.decode_bytes(["-q", "--raw", self.fx(name)])
        variants = {
            "ID3v2.3": id3v2(3) + plain,
            "ID3v2.4 with footer": id3v2(4, footer=True) + plain,
            "two ID3v2 tags": id3v2(3) + id3v2(4) + plain,
            "APEv2": plain + ape_tag(),
            "APEv2 without header": plain + ape_tag(header=False),
            "ID3v1": plain + id3v1(),
            "Lyrics3v2 and ID3v1": plain + lyrics3() + id3v1(),
            "ID3v2, APEv2 and ID3v1": id3v2(3) + plain + ape_tag() + id3v1(),
            "appended ID3v2": plain + id3v2(4, footer=True),
        }
        for label, data in variants.items():
            path = self.z.path("tagged.mp3")
            with open(path, "wb") as f:
                f.write(data)
            check(self.raw(path) == want_raw, "%s: --no-gapless output differs" % label)
            check(self.decode_bytes(["-q", "--raw", path]) == want_wav, "%s: output differs" % label)
            # Through a pipe the end is found only when the input ends.
            check(self.decode_bytes(["-q", "--raw", "-"], stdin=data) == want_wav,
                  "%s: output from standard input differs" % label)
            info = json.loads(self.z.decode(["--info", "--json", path]).stdout)
            check(info["tag_bytes"]["start"] + info["tag_bytes"]["end"] == len(data) - len(plain),
                  "%s: tag bytes %r" % (label, info["tag_bytes"]))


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


class Errors(ZavdecodeTest):
    """Failures: their messages, exit statuses and what is left on disk."""

    def test_usage_errors(self):
        """usage errors"""
        out = self.z.path("never.wav")
        cases = [
            (["--frobnicate", "x.mp3"], "unknown option '--frobnicate'"),
            (["-x", "x.mp3"], "unknown option '-x'"),
            (["--channels", "3", "x.mp3"], "--channels must be 1 or 2"),
            (["--rate", "0", "x.mp3"], "--rate must be"),
            (["--rate", "96000", "x.mp3"], "--rate must be"),
            (["--lib", "fast", "x.mp3"], "--lib must be"),
            (["--start", "soon", "x.mp3"], "--start needs a time"),
            (["--duration", "-2", "x.mp3"], "--duration needs a time"),
            (["--stream", "99", "x.mp3"], "--stream needs"),
            (["x.mp3", "-o"], "needs a value"),
            ([], "no input file"),
            (["a.mp3", "b.mp3"], "-o names one output"),
            (["--json", "x.mp3"], "--json goes with"),
            (["--raw=yes", "x.mp3"], "takes no value"),
        ]
        for args, text in cases:
            r = self.expect_error(args + ["-o", out] if args and args[-1] != "-o" else args, 1, text)
            check(r.stdout == b"", "%r wrote to standard output" % args)
            check(b"--help" in r.stderr, "%r: no pointer to --help" % args)
        check(not os.path.exists(out), "an output file was made on a usage error")

    def test_input_errors(self):
        """input errors"""
        out = self.z.path("never.wav")
        self.expect_error([self.z.path("missing.mp3"), "-o", out], 2, "cannot open", "missing.mp3")
        self.expect_error([self.z.work, "-o", out], 2, "cannot open", "is a directory")
        if hasattr(os, "geteuid") and os.geteuid() != 0:
            locked = self.z.path("locked.mp3")
            with open(locked, "wb") as f:
                f.write(b"\xff" * 10)
            os.chmod(locked, 0)
            self.expect_error([locked, "-o", out], 2, "cannot open", "ermission")
        text = self.z.path("text.mp3")
        with open(text, "wb") as f:
            f.write(b"not audio at all\n" * 70000)
        self.expect_error([text, "-o", out], 2, "no MPEG audio found in the first megabyte")
        self.expect_error(["--info", text], 2, "no MPEG audio found in the first megabyte")
        self.expect_error(["--list-streams", text], 2, "no MPEG audio found in the first megabyte")
        empty = self.z.path("empty.mp3")
        open(empty, "wb").close()
        self.expect_error([empty, "-o", out], 2, "no MPEG audio found")
        check(not os.path.exists(out), "an output file was made for unusable input")

    def test_audio_beyond_the_first_megabyte(self):
        """audio beyond the first megabyte"""
        self.need_fixtures()
        plain = read_file(self.fx("plain128.mp3"))
        late = self.z.path("late.mp3")
        with open(late, "wb") as f:
            f.write(b"\x00" * (1024 * 1024 + 10) + plain)
        self.expect_error([late, "-o", self.z.path("late.wav")], 2, "first megabyte")
        early = self.z.path("early.mp3")
        with open(early, "wb") as f:
            f.write(b"\x00\x01junk" * 2000 + plain)
        check(self.raw(early) == self.raw(self.fx("plain128.mp3")), "junk before the audio changed it")

    def test_stream_refused_by_the_library(self):
        """stream refused by the library"""
        self.need_fixtures()
        self.expect_error([self.fx("mpeg25.mp3"), "-o", self.z.path("r.wav")], 2, "refused", "-14",
                          "MPEG-2.5")
        self.expect_error(["--info", self.fx("mpeg25.mp3")], 2, "refused", "-14")

    def test_output_errors(self):
        """output errors"""
        self.need_fixtures()
        src = self.fx("cbr128.mp3")
        self.expect_error([src, "-o", self.z.path("no/such/dir/x.wav")], 2, "cannot create")
        copy = self.z.path("self.mp3")
        shutil.copy(src, copy)
        self.expect_error([copy, "-o", copy], 1, "would overwrite the input")
        check(read_file(copy) == read_file(src), "the input was changed")
        if os.path.exists("/dev/full"):
            self.expect_error([src, "-o", "/dev/full"], 2, "error writing '/dev/full'")

    def test_write_failure_keeps_the_partial_file(self):
        """write failure keeps the partial file"""
        self.need_fixtures()
        if self.z.wine:
            self.skipTest("file size limits do not reach the program under Wine")
        import resource
        limit = 100000
        out = self.z.path("partial.wav")

        def limited():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        self.expect_error([self.fx("cbr128.mp3"), "-o", out], 2, "error writing '%s'" % out,
                          "partial file is kept", preexec=limited)
        check(os.path.getsize(out) == limit, "partial file of %d bytes" % os.path.getsize(out))
        fmt, riff, size, payload = read_wav(read_file(out))
        check(riff == limit - 8 and size == limit - 44, "the partial file's header says %d, %d" % (riff, size))

    def test_closed_output_pipe(self):
        """closed output pipe"""
        self.need_fixtures()
        # As other filters: ended by SIGPIPE, without a word, also without -q.
        p = subprocess.Popen(self.z.command([self.fx("cbr128.mp3"), "-o", "-"]),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        p.stdout.read(44)
        p.stdout.close()
        err = p.stderr.read().decode(errors="replace")
        status = p.wait()
        check(status == -signal.SIGPIPE, "status %d after the reader went away" % status)
        check(err == "", "message %r" % err)

    def test_truncated_stream(self):
        """truncated stream"""
        self.need_fixtures()
        data = read_file(self.fx("cbr128.mp3"))
        frames = walk_frames(data)
        cut_frame = len(frames) // 2
        cut = frames[cut_frame][0] + frames[cut_frame][1]["length"] // 2
        path = self.z.path("cut.mp3")
        with open(path, "wb") as f:
            f.write(data[:cut])
        r = self.z.decode(["--raw", "--no-gapless", path, "-o", "-"])
        check(b"warning" in r.stderr and b"truncated" in r.stderr, "no warning: %r" % r.stderr)
        full = self.raw(self.fx("cbr128.mp3"))
        # The cut frame may still give a block: its main data can lie wholly
        # in the frames before it.
        whole = cut_frame * 1152 * 4
        check(len(r.stdout) in (whole, whole + 1152 * 4), "%d bytes from %d whole frames" %
              (len(r.stdout), cut_frame))
        check(full.startswith(r.stdout[:whole]), "truncated decode is not a prefix of the full one")
        quiet = self.z.decode(["-q", "--raw", path, "-o", "-"])
        check(quiet.stderr == b"", "-q printed %r" % quiet.stderr)

    def test_library_not_found_or_broken(self):
        """library not found or broken"""
        if self.z.wine:
            self.skipTest("the library search is tested natively")
        d = self.scratch_dir()
        alone = os.path.join(d, "zavdecode")
        shutil.copy(self.z.binary, alone)
        env = {"LD_LIBRARY_PATH": ""}
        cache = subprocess.run(["/sbin/ldconfig", "-p"], capture_output=True).stdout
        if b"libzavgen.so.1 " in cache:
            self.skipTest("libzavgen.so.1 is installed on the system: the program alone finds it")
        r = self.z.run(["--info", self.z.binary], binary=alone, env=env)
        check(r.returncode == 2 and b"cannot find the 'gen' library build" in r.stderr,
              "no library: %d %r" % (r.returncode, r.stderr))
        libdir = os.path.join(os.path.dirname(os.path.dirname(self.z.binary)), "lib")
        if not os.path.isfile(os.path.join(libdir, "libzavgen.so.1")):
            self.skipTest("no ../lib/libzavgen.so.1 beside the program under test")
        r = self.z.run(["--version"], binary=alone, env=dict(env, ZAV_LIBRARY_PATH="/nonexistent:" + libdir))
        check(r.returncode == 0 and b"build GN" in r.stdout, "ZAV_LIBRARY_PATH: %r" % r.stdout)
        with open(os.path.join(d, "libzavgen.so.1"), "wb") as f:
            f.write(b"not a library")
        r = self.z.run(["--version"], binary=alone, env=dict(env, ZAV_LIBRARY_PATH=libdir))
        check(b"cannot load the 'gen' library build" in r.stdout, "broken library: %r" % r.stdout)
        if self.fixtures:
            self.expect_error([self.fx("cbr128.mp3"), "-o", os.path.join(d, "x.wav")], 2,
                              "cannot load the 'gen' library build", binary=alone,
                              env=dict(env, ZAV_LIBRARY_PATH=libdir))


    def test_stop_signals_finish_the_file(self):
        """interrupt, SIGTERM and SIGHUP finish the file"""
        for signum, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 129)):
            with self.subTest(signal.Signals(signum).name):
                self.check_interrupt(signum, status)

    def check_interrupt(self, signum, status_expected):
        self.need_fixtures()
        if self.z.wine:
            self.skipTest("signals are tested natively")
        long_path = self.long_input()
        out = self.z.path("interrupted.wav")
        if os.path.exists(out):
            os.remove(out)
        p = subprocess.Popen(self.z.command([long_path, "-o", out]), stderr=subprocess.PIPE)
        self.wait_for_output(out)
        p.send_signal(signum)
        err = p.stderr.read().decode(errors="replace")
        status = p.wait()
        check(status == status_expected, "status %d after signal %d (%s)" % (status, signum, err.strip()))
        check("interrupted" in err, "message %r" % err)
        data = read_file(out)
        fmt, riff, size, payload = read_wav(data)
        check(size == len(data) - 44 and riff == len(data) - 8, "header not completed: %d %d for %d bytes" %
              (riff, size, len(data)))
        check(len(payload) >= 1 << 20 and
              payload == self.decode_bytes(["-q", "--raw", long_path])[:len(payload)],
              "interrupted output is not the start of the decode")
        check(not [n for n in os.listdir(self.z.work) if n.startswith(".interrupted.wav.")],
              "a temporary file was left behind")

    def long_input(self):
        # Four minutes of audio: the plain stream's frames over and over.
        plain = read_file(self.fx("plain128.mp3"))
        path = self.z.path("long.mp3")
        with open(path, "wb") as f:
            f.write(plain * 100)
        return path

    def wait_for_output(self, out, least=1 << 20):
        """Until the output, under its temporary name, has grown to least."""
        folder, base = os.path.split(out)
        for _ in range(500):
            for name in os.listdir(folder):
                if name.startswith("." + base + ".") and os.path.getsize(os.path.join(folder, name)) >= least:
                    return
            subprocess.run(["sleep", "0.01"])

    def test_stop_ends_a_long_search_for_audio(self):
        """a stop ends a long search for audio"""
        self.need_fixtures()
        if self.z.wine:
            self.skipTest("signals are tested natively")
        # After the audio, zeros without end: the decoder searches them for a
        # sync word; a stop request ends the input, and the file is finished
        # with everything decoded.
        plain = read_file(self.fx("plain128.mp3"))
        out = self.z.path("zeros.wav")
        p = subprocess.Popen(self.z.command(["-o", out, "-"]), stdin=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        stop = []

        def feed():
            try:
                p.stdin.write(plain)
                while not stop:
                    p.stdin.write(b"\x00" * 65536)
            except (BrokenPipeError, ValueError, OSError):
                pass
        import threading
        feeder = threading.Thread(target=feed)
        feeder.start()
        subprocess.run(["sleep", "1"])
        p.send_signal(signal.SIGTERM)
        try:
            status = p.wait(timeout=20)
        finally:
            stop.append(True)
            feeder.join()
        err = p.stderr.read().decode(errors="replace")
        check(status == 128 + signal.SIGTERM, "status %d (%s)" % (status, err.strip()))
        fmt, riff, size, payload = read_wav(read_file(out))
        want = self.raw(self.fx("plain128.mp3"))
        check(size == len(payload) and payload == want, "%d bytes of PCM, the stream has %d" %
              (len(payload), len(want)))

    def test_damage_in_the_middle_is_reported(self):
        """damage in the middle is reported"""
        self.need_fixtures()
        data = bytearray(read_file(self.fx("cbr128.mp3")))
        middle = len(data) // 2
        import random
        rng = random.Random(12)
        data[middle:middle + 2048] = bytes(rng.randrange(256) for _ in range(2048))
        path = self.z.path("damaged.mp3")
        with open(path, "wb") as f:
            f.write(data)
        r = self.z.decode(["--raw", path, "-o", "-"])
        err = r.stderr.decode(errors="replace")
        check("damaged data at 0:01." in err and "bytes skipped" in err and "audio lost" in err,
              "no report of the damage: %r" % err)
        offsets = [int(w.rstrip("):")) for w in err.replace("(byte ", "byte ").split() if w.rstrip("):").isdigit()]
        check(any(abs(o - middle) < 1000 for o in offsets), "no byte offset near %d in %r" % (middle, err))
        check("damaged stretch" in err, "no count at the end: %r" % err)
        check(len(r.stdout) < len(self.decode_bytes(["-q", "--raw", self.fx("cbr128.mp3")])),
              "nothing was lost?")
        self.expect_error(["--strict", path, "-o", self.z.path("strict.wav")], 3, "damaged",
                          "--strict")
        check(self.z.decode(["-q", path, "-o", self.z.path("q.wav")]).stderr == b"", "-q is not quiet")
        r = self.z.run(["--help"])
        check(b"--strict" in r.stdout and b"3 damaged" in r.stdout, "--help does not give status 3")

    def test_refused_kinds(self):
        """free format, MPEG-2.5, tags over the audio"""
        self.need_fixtures()
        self.expect_error([self.fx("freeformat.mp3"), "-o", self.z.path("f.wav")], 2,
                          "a free-format stream", "MPEG-1 Layer III", "does not support")
        self.expect_error(["--info", self.fx("freeformat.mp3")], 2, "free-format")
        self.expect_error([self.fx("mpeg25.mp3"), "-o", self.z.path("f.wav")], 2, "MPEG-2.5")
        # Tags whose size covers all the audio.
        plain = read_file(self.fx("plain128.mp3"))
        path = self.z.path("tagged-over.mp3")
        with open(path, "wb") as f:
            f.write(b"ID3" + bytes([3, 0, 0]) + syncsafe(len(plain) + 100) + plain)
        self.expect_error([path, "-o", self.z.path("f.wav")], 2,
                          "an ID3v2 tag of %d bytes covers the rest of the file" % (len(plain) + 110))
        items = b"\x00" * 300
        size = len(items) + 32

        def block(flags):
            return b"APETAGEX" + struct.pack("<IIII", 2000, size, 1, flags) + b"\x00" * 8
        with open(path, "wb") as f:
            f.write(block(0xA0000000) + items + block(0x80000000))
        self.expect_error([path, "-o", self.z.path("f.wav")], 2,
                          "an APE tag of %d bytes covers the rest of the file" % (size + 32))

    def test_start_beyond_the_end(self):
        """--start beyond the end"""
        self.need_fixtures()
        for raw in (False, True):
            out = self.z.path("beyond." + ("raw" if raw else "wav"))
            r = self.z.run(["--start", "10"] + (["--raw"] if raw else []) + [self.fx("cbr128.mp3"), "-o", out])
            check(r.returncode == 0, "status %d: %r" % (r.returncode, r.stderr))
            check(b"beyond the end" in r.stderr, "no warning: %r" % r.stderr)
            data = read_file(out)
            if raw:
                check(data == b"", "%d bytes of raw PCM" % len(data))
            else:
                fmt, riff, size, payload = read_wav(data)
                check(size == 0 and riff == len(data) - 8 and fmt["channels"] == 2 and
                      fmt["rate"] == 44100, "not a valid empty WAV: %r %d %d" % (fmt, riff, size))

    def test_failed_decode_keeps_the_existing_output(self):
        """a failed decode keeps the existing output"""
        self.need_fixtures()
        d = self.scratch_dir()
        keep = os.path.join(d, "keep.wav")
        self.z.decode(["-q", self.fx("cbr128.mp3"), "-o", keep])
        before = read_file(keep)
        png = os.path.join(d, "picture.png")
        with open(png, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 40)
        for bad in (self.fx("mpeg25.mp3"), png, self.fx("freeformat.mp3")):
            r = self.z.run([bad, "-o", keep])
            check(r.returncode == 2, "%s: status %d" % (bad, r.returncode))
            check(read_file(keep) == before, "%s: the existing output was changed" % bad)
        check(sorted(os.listdir(d)) == ["keep.wav", "picture.png"], "files left: %r" % os.listdir(d))
        # A good decode replaces it.
        self.z.decode(["-q", self.fx("vbr.mp3"), "-o", keep])
        check(read_file(keep) != before and read_wav(read_file(keep))[3] ==
              wav_file(self.write_wav("vbr.mp3"))[3], "not replaced by the new decode")


class Pipes(ZavdecodeTest):
    """Standard input and output."""

    def test_standard_input_and_output(self):
        """standard input and output"""
        self.need_fixtures()
        for name, extra in (("vbr.mp3", []), ("signal.mp2", ["--no-gapless"]),
                            ("system.mpg", ["--stream", "1"]), ("program.vob", [])):
            data = read_file(self.fx(name))
            from_file = self.decode_bytes(["-q", "--raw"] + extra + [self.fx(name)])
            from_pipe = self.decode_bytes(["-q", "--raw"] + extra + ["-"], stdin=data)
            check(from_pipe == from_file, "%s: standard input gives other samples" % name)
        data = read_file(self.fx("cbr128.mp3"))
        # Standard input with no -o writes to standard output when that is not a terminal.
        r = self.z.decode(["-q", "-"], stdin=data)
        fmt, riff, size, payload = read_wav(r.stdout)
        check(payload == wav_file(self.write_wav("cbr128.mp3"))[3], "stdin to stdout differs")
        info = json.loads(self.z.decode(["--info", "--json", "-"], stdin=data).stdout)
        check(info["samples"] == self.signal_frames(), "--info from standard input: %r" % info["samples"])

    def test_long_stream_on_standard_input(self):
        """a long stream on standard input"""
        self.need_fixtures()
        # Far more than a pipe keeps for going back: the same samples as
        # from the file.
        plain = read_file(self.fx("plain128.mp3")) * 100
        path = self.z.path("long-pipe.mp3")
        with open(path, "wb") as f:
            f.write(plain)
        from_file = self.decode_bytes(["-q", "--raw", path])
        check(self.decode_bytes(["-q", "--raw", "-"], stdin=plain) == from_file,
              "a long stream from standard input gives other samples")
        late = self.decode_bytes(["-q", "--raw", "--start", "200", "-"], stdin=plain)
        check(late == from_file[200 * 44100 * 4:], "--start 200 on standard input")


class Batch(ZavdecodeTest):
    """Several inputs in one run."""

    def test_several_inputs(self):
        """several inputs, -O, -j"""
        self.need_fixtures()
        d, names = self.batch_inputs()
        singles = {n: wav_file(self.write_wav(n)) for n in names}
        r = subprocess.run(self.z.command(names), cwd=d, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
        check(r.returncode == 0, "status %d: %r" % (r.returncode, r.stderr))
        lines = [l for l in r.stderr.decode().splitlines() if l]
        check(len(lines) == 1 and "4 of 4 files decoded" in lines[0] and "no failures" in lines[0],
              "summary %r" % lines)
        for n in names:
            got = wav_file(os.path.join(d, DefaultName(n)))
            check(got[3] == singles[n][3] and got[0] == singles[n][0], "%s differs from a single decode" % n)
        # -O and -j: the same files in a folder that is made, decoded side by side.
        out = os.path.join(d, "out", "wav")
        r = subprocess.run(self.z.command(["-q", "-j", "3", "-O", out] + names), cwd=d,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(r.returncode == 0 and r.stderr == b"", "-O -j: %d %r" % (r.returncode, r.stderr))
        for n in names:
            check(read_file(os.path.join(out, DefaultName(n))) == read_file(os.path.join(d, DefaultName(n))),
                  "-j 3: %s differs" % n)
        # The worst file's status; the others are still decoded.
        shutil.copy(self.fx("mpeg25.mp3"), os.path.join(d, "bad.mp3"))
        out2 = os.path.join(d, "out2")
        r = subprocess.run(self.z.command(["-O", out2, "bad.mp3"] + names), cwd=d,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        err = r.stderr.decode()
        check(r.returncode == 2 and "MPEG-2.5" in err and "1 failed" in err, "worst: %d %r" % (r.returncode, err))
        check(sorted(os.listdir(out2)) == sorted(DefaultName(n) for n in names), "outputs %r" % os.listdir(out2))
        # Usage errors.
        self.expect_error(names[:2] + ["-o", "x.wav"], 1, "-o names one output")
        self.expect_error([self.fx("cbr128.mp3"), os.path.join(d, "cbr128.mp3"), "-O", out], 1,
                          "would both be written to")

    def test_info_and_list_streams(self):
        """--info and --list-streams of several inputs"""
        self.need_fixtures()
        files = [self.fx("cbr128.mp3"), self.fx("system.mpg")]
        info = json.loads(self.z.decode(["--info", "--json"] + files).stdout)
        check(isinstance(info, list) and [i["file"] for i in info] == files and
              info[1]["container"] == "MPEG-1 system stream", "--info --json: %r" % info)
        text = self.z.decode(["--info"] + files).stdout.decode()
        check(text.count("File:") == 2, "--info text %r" % text)
        listing = json.loads(self.z.decode(["--list-streams", "--json"] + files).stdout)
        check([l["file"] for l in listing] == files and len(listing[1]["streams"]) == 2,
              "--list-streams --json: %r" % listing)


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

    def on_terminal(self, args):
        """Runs with standard error on a terminal; what it showed there."""
        master, slave = pty.openpty()
        p = subprocess.Popen(self.z.command(args), stdout=subprocess.DEVNULL, stderr=slave,
                             stdin=subprocess.DEVNULL)
        os.close(slave)
        seen = b""
        while select.select([master], [], [], 30)[0]:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        os.close(master)
        check(p.wait() == 0, "status %d" % p.returncode)
        return seen


class Wine(ZavdecodeTest):
    """The Windows build under Wine against the native build, byte for byte."""

    def test_vectors(self):
        """Wine: conformance vectors"""
        self.need_shared()
        for name in ("l1-fl1.bit", "l2-fl10.bit", "l3-si.bit", "M2L3_compl24.bit",
                     "l3-he_mode.bit"):
            with self.subTest(name):
                self.check_same_output(["-q", "--raw", "--no-gapless", self.vector(name)])

    def test_fixtures(self):
        """Wine: fixtures through every part of the program"""
        self.need_fixtures()
        for case in (["cbr128.mp3"], ["vbr.mp3", "--start", "0.9"], ["system.mpg", "--stream", "1"],
                     ["program.vob", "--rate", "44100", "--resampler", "sinc"],
                     ["vbr.mp3", "--channels", "1", "--lib", "opt"], ["cbr-crc.mp3"],
                     ["tone1k.mp2", "--rate", "48000", "--resampler", "sinc"],
                     ["vbr.mp3", "--rate", "22050", "--resampler", "library"]):
            with self.subTest(" ".join(case)):
                self.check_same_output(["-q", "--raw", self.fx(case[0])] + case[1:])

    def test_joined_files(self):
        """Wine: joined files"""
        self.need_fixtures()
        path = self.z.path("joined.mp3")
        with open(path, "wb") as f:
            f.write(read_file(self.fx("cbr128.mp3")) + id3v1() + read_file(self.fx("sweep.mp3")))
        self.check_same_output(["-q", "--raw", path])

    def test_several_inputs_with_o_and_j(self):
        """Wine: several inputs with -O and -j"""
        self.need_fixtures()
        native = self.args.native
        if not native or not os.path.isfile(native):
            self.skipTest("native zavdecode not found (set ZAV_NATIVE_BUILD_DIR to a native build)")
        d, names = self.batch_inputs()
        r = subprocess.run(self.z.command(["-q", "-j", "2", "-O", "exe"] + names), cwd=d,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(r.returncode == 0, "zavdecode.exe: status %d: %r" % (r.returncode, r.stderr[-300:]))
        subprocess.run([native, "-q", "-O", "native"] + names, cwd=d, check=True)
        for n in names:
            check(read_file(os.path.join(d, "exe", DefaultName(n))) ==
                  read_file(os.path.join(d, "native", DefaultName(n))), "%s differs" % n)


    def test_resampler_figures(self):
        """Wine: the resampler's figures"""
        self.check_resampler_figures()

    def check_same_output(self, args):
        native = self.args.native
        if not native or not os.path.isfile(native):
            self.skipTest("native zavdecode not found (set ZAV_NATIVE_BUILD_DIR to a native build)")
        ours = self.z.run(list(args) + ["-o", "-"])
        check(ours.returncode == 0, "zavdecode.exe: status %d: %r" % (ours.returncode, ours.stderr[-300:]))
        theirs = self.z.run(list(args) + ["-o", "-"], binary=native)
        check(theirs.returncode == 0, "native: status %d" % theirs.returncode)
        check(len(ours.stdout) > 0 and ours.stdout == theirs.stdout,
              "outputs differ (%d and %d bytes)" % (len(ours.stdout), len(theirs.stdout)))


GROUPS = {"vectors": Vectors, "wav": Wav, "gapless": Gapless, "ps": ProgramStreams, "seek": Seek,
          "tags": Tags, "rate": Rate, "errors": Errors, "pipes": Pipes, "info": Info,
          "batch": Batch, "wine": Wine}


def tests_in_order(group):
    """The group's tests in the order they are written, which reads best in a
    log (unittest's loader sorts them by name)."""
    return unittest.TestSuite(group(name) for name in vars(group) if name.startswith("test_"))


class CaseResult(unittest.TextTestResult):
    """Counts the cases that passed: a test, or each sub-test of a table,
    so that a run in which everything was skipped can say so."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.passed = 0
        self.tables = set()

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        self.tables.add(test.id())
        if err is None:
            self.passed += 1

    def addSuccess(self, test):
        super().addSuccess(test)
        if test.id() not in self.tables:
            self.passed += 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--group", required=True, choices=sorted(GROUPS))
    parser.add_argument("--zavdecode", required=True)
    parser.add_argument("--shared")
    parser.add_argument("--fixtures")
    parser.add_argument("--work", default=tempfile.gettempdir())
    parser.add_argument("--native")
    parser.add_argument("--wine")
    args = parser.parse_args()
    ZavdecodeTest.configure(args)
    # Standard output, so that what the cases print stays beside their lines.
    runner = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=CaseResult)
    result = runner.run(tests_in_order(GROUPS[args.group]))
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    print("%d passed, %d failed, %d skipped" % (result.passed, failed, len(result.skipped)))
    if not result.wasSuccessful():
        return 1
    if result.passed == 0:
        return SKIP_STATUS
    return 0


if __name__ == "__main__":
    sys.exit(main())
