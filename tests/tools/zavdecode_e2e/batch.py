# SPDX-License-Identifier: BSD-2-Clause
"""The batch group of the end-to-end tests."""

import json
import os
import shutil
import subprocess

from runner import check
from pcm_files import DefaultName, read_file, wav_file
from case import ZavdecodeTest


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
