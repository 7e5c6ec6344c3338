# SPDX-License-Identifier: BSD-2-Clause
"""The wine group of the end-to-end tests."""

import os
import subprocess

from runner import check
from pcm_files import DefaultName, read_file
from tag_builders import id3v1
from case import ZavdecodeTest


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
