# SPDX-License-Identifier: BSD-2-Clause
"""The base of every group: the program, the data and ways to run it."""

import os
import pty
import select
import shutil
import subprocess
import tempfile
import unittest

from runner import Runner, check
from pcm_files import read_file, tone_figures, wav_frames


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

    def as_another_user(self):
        """A preexec that runs the program as nobody when the tests run as
        root (who may write everything), else None; and the folder mode
        that lets that user in."""
        if self.z.wine or os.geteuid() != 0:
            return None

        def as_nobody():
            os.setgid(65534)
            os.setuid(65534)
        return as_nobody

    def batch_inputs(self):
        d = self.scratch_dir()
        names = []
        for name in ("cbr128.mp3", "vbr.mp3", "signal.mp2", "sweep.mp3"):
            shutil.copy(self.fx(name), os.path.join(d, name))
            names.append(name)
        return d, names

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
