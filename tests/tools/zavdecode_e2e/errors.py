# SPDX-License-Identifier: BSD-2-Clause
"""The errors group of the end-to-end tests."""

import os
import shutil
import signal
import struct
import subprocess

from runner import check
from pcm_files import read_file, read_wav, wav_file
from mpeg_headers import walk_frames
from tag_builders import syncsafe
from case import ZavdecodeTest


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
            (["--stream", "0x2000", "x.mp3"], "--stream needs"),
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
        # Tags whose size covers all the rest: a tag of text only, and one
        # whose damaged size would take the audio too (which is found all the same).
        plain = read_file(self.fx("plain128.mp3"))
        path = self.z.path("tagged-over.mp3")
        with open(path, "wb") as f:
            f.write(b"ID3" + bytes([3, 0, 0]) + syncsafe(2000) + b"\x00" * 1000)
        self.expect_error([path, "-o", self.z.path("f.wav")], 2,
                          "an ID3v2 tag of 2010 bytes covers the rest of the file")
        with open(path, "wb") as f:
            f.write(b"ID3" + bytes([3, 0, 0]) + syncsafe(len(plain) + 100) + plain)
        check(self.raw(path) == self.raw(self.fx("plain128.mp3")), "the audio behind a damaged tag")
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
