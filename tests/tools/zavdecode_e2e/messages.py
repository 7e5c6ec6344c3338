# SPDX-License-Identifier: BSD-2-Clause
"""The messages group of the end-to-end tests: messages that name the real cause."""

import json
import os
import shutil

from runner import check
from case import ZavdecodeTest


class Messages(ZavdecodeTest):
    """What the program says names what happened."""

    def test_times_beyond_reason(self):
        """--start and --duration beyond any stream or below one sample"""
        self.need_fixtures()
        src = self.fx("cbr128.mp3")
        out = self.z.path("m.wav")
        # args, status, what the message says, what it must not say
        cases = [(["--start", "1e308"], 1, "--start 1e308 is longer than any stream", "-"),
                 (["--duration", "1e13"], 1, "--duration 1e13 is longer than any stream", "-"),
                 (["--start", "0.5", "--duration", "1e-9"], 1,
                  "--duration 1e-09 is shorter than one sample at 44100 Hz", "beyond the end"),
                 (["--start", "1e9"], 0, "--start 277777:46:40.000 is beyond the end", "no frame"),
                 (["--start", "1e9", "--fuzzy"], 0, "--start 277777:46:40.000 is beyond the end",
                  "no frame")]
        for args, status, says, never in cases:
            with self.subTest(" ".join(args)):
                r = self.z.run(args + [src, "-o", out])
                err = r.stderr.decode(errors="replace")
                check(r.returncode == status, "status %d (%s)" % (r.returncode, err.strip()))
                first = err.splitlines()[0] if err else ""
                check(says in first, "%r not in %r" % (says, err))
                check(never not in first.split(says)[-1], "%r in %r" % (never, err))

    def test_folder_that_cannot_be_made(self):
        """-O where the folder cannot be made names the real error"""
        self.need_fixtures()
        if self.z.wine:
            self.skipTest("folder permissions are tested natively")
        d = self.scratch_dir()
        os.chmod(d, 0o755)
        locked = os.path.join(d, "ro")
        os.mkdir(locked, 0o555)
        os.chmod(locked, 0o555)
        self.expect_error(["-O", os.path.join(locked, "sub"), self.fx("cbr128.mp3")], 2,
                          "cannot make the folder", "Permission denied",
                          preexec=self.as_another_user())

    def test_file_names_in_json(self):
        """JSON of names that are not UTF-8"""
        self.need_fixtures()
        d = self.scratch_dir()
        # name bytes, "file" as read back, the "file_hex" field if any
        cases = [(b"caf\xc3\xa9.mp3", "caf\u00e9.mp3", None)]
        if not self.z.wine:
            cases += [(b"caf\xe9.mp3", "caf\ufffd.mp3", "636166e92e6d7033"),
                      (b"\xed\xa0\x80.mp3", "\ufffd\ufffd\ufffd.mp3", "eda0802e6d7033")]
        for raw, name, hex_field in cases:
            with self.subTest(repr(raw)):
                path = os.path.join(os.fsencode(d), raw)
                shutil.copy(self.fx("cbr128.mp3"), path)
                for args in (["--info", "--json"], ["--list-streams", "--json"]):
                    r = self.z.run(args + [os.fsdecode(raw)] * 2, cwd=d)
                    check(r.returncode == 0, "%r: status %d" % (args, r.returncode))
                    listed = json.loads(r.stdout.decode("utf-8"))  # strict UTF-8
                    check(listed[0]["file"] == name and listed[0].get("file_hex") == hex_field,
                          "%r: %r" % (args, {k: listed[0].get(k) for k in ("file", "file_hex")}))
        r = self.z.run(["--help"])
        check(b"file_hex" in r.stdout, "--help does not say how names are escaped")
