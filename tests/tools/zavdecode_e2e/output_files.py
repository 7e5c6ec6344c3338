# SPDX-License-Identifier: BSD-2-Clause
"""The outputs group of the end-to-end tests: what a decode leaves on disk."""

import os
import signal
import subprocess

from runner import check
from pcm_files import read_file, read_wav
from case import ZavdecodeTest


def dead_pid():
    """The number of a process that has ended."""
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


class OutputFiles(ZavdecodeTest):
    """A finished file is never replaced by a cut decode; temporary files,
    names and permissions."""

    def test_cut_decode_keeps_the_existing_file(self):
        """a cut decode leaves an existing output as it was"""
        for cause in ("SIGINT", "SIGTERM", "write failure"):
            with self.subTest(cause):
                self.check_cut_decode(cause)

    def check_cut_decode(self, cause):
        self.need_fixtures()
        if self.z.wine:
            self.skipTest("signals and file size limits are tested natively")
        d = self.scratch_dir()
        out = os.path.join(d, "k.wav")
        long_path = self.long_input()
        self.z.decode(["-q", self.fx("cbr128.mp3"), "-o", out])
        before = read_file(out)
        if cause == "write failure":
            import resource

            def limited():
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (200000, 200000))
            r = self.z.run([long_path, "-o", out], preexec=limited)
            status, err = r.returncode, r.stderr.decode(errors="replace")
            want_status = 2
        else:
            signum = getattr(signal, cause)
            p = subprocess.Popen(self.z.command([long_path, "-o", out]), stderr=subprocess.PIPE)
            self.wait_for_output(out)
            p.send_signal(signum)
            err = p.stderr.read().decode(errors="replace")
            status = p.wait()
            want_status = 128 + signum
        check(status == want_status, "%s: status %d (%s)" % (cause, status, err.strip()))
        check(read_file(out) == before, "%s: the finished file was changed" % cause)
        partial = os.path.join(d, "k.partial.wav")
        check("'%s'" % partial in err and "left as it was" in err,
              "%s: the message does not name the partial file: %r" % (cause, err))
        data = read_file(partial)
        fmt, riff, size, payload = read_wav(data)
        check(riff == len(data) - 8 and size == len(payload) and len(payload) > 0,
              "%s: the partial file's header is not finished: %d %d for %d bytes" %
              (cause, riff, size, len(data)))
        whole = self.decode_bytes(["-q", "--raw", long_path])
        check(whole[:len(payload)] == payload, "%s: the partial output is not the decode's start" % cause)
        check(sorted(os.listdir(d)) == ["k.partial.wav", "k.wav"], "%s: files %r" % (cause, os.listdir(d)))
        # A second cut keeps the first partial file and numbers its own.
        if cause == "SIGINT":
            p = subprocess.Popen(self.z.command(["-q", long_path, "-o", out]), stderr=subprocess.PIPE)
            self.wait_for_output(out)
            p.send_signal(signal.SIGINT)
            p.wait()
            check(read_file(partial) == data and os.path.isfile(os.path.join(d, "k.partial-2.wav")),
                  "a second cut: files %r" % os.listdir(d))

    def test_temporary_files(self):
        """stale temporary files go, others stay; long names fit"""
        self.need_fixtures()
        d = self.scratch_dir()
        # Process numbers: one that has ended, and (natively) this test's own.
        gone = 4194000 if self.z.wine else dead_pid()
        cases = [(".k.wav.zavdecode-%d-0.part" % gone, False, "of a process that has ended"),
                 (".k.wav.zavdecode-%d-7.part" % gone, False, "of a process that has ended, attempt 7"),
                 (".other.wav.zavdecode-%d-0.part" % gone, True, "of another output"),
                 (".k.wav.zavdecode-x-0.part", True, "not a process number"),
                 ("k.wav.zavdecode-%d-0.part" % gone, True, "not hidden")]
        if not self.z.wine:
            cases.append((".k.wav.zavdecode-%d-0.part" % os.getpid(), True, "of a running process"))
        for name, _, _ in cases:
            with open(os.path.join(d, name), "wb") as f:
                f.write(b"left over")
        out = os.path.join(d, "k.wav")
        self.z.decode(["-q", self.fx("cbr128.mp3"), "-o", out])
        for name, stays, what in cases:
            with self.subTest(what):
                check(os.path.exists(os.path.join(d, name)) == stays,
                      "%s: %s" % (name, "removed" if stays else "still there"))
        # A decode killed outright leaves its temporary file; the next run
        # onto the output removes it.
        if not self.z.wine:
            p = subprocess.Popen(self.z.command([self.long_input(), "-o", out]), stderr=subprocess.PIPE)
            self.wait_for_output(out)
            p.kill()
            p.wait()
            left = [n for n in os.listdir(d) if n.startswith(".k.wav.zavdecode-%d-" % p.pid)]
            check(len(left) == 1, "after SIGKILL: %r" % os.listdir(d))
            self.z.decode(["-q", self.fx("cbr128.mp3"), "-o", out])
            check(not os.path.exists(os.path.join(d, left[0])), "the killed run's temporary file stays")
        # An output name near the file system's limit: the temporary name is
        # shortened, not the output's.
        for length in (200, 250):
            with self.subTest("a name of %d bytes" % length):
                name = "n" * (length - 4) + ".wav"
                r = self.z.run(["-q", self.fx("cbr128.mp3"), "-o", name], cwd=d)
                check(r.returncode == 0, "status %d: %r" % (r.returncode, r.stderr))
                check(os.path.getsize(os.path.join(d, name)) > 44, "no output")
                left = [n for n in os.listdir(d) if n.endswith(".part") and n.startswith(".n")]
                check(left == [], "temporary files left: %r" % left)

    def test_permissions(self):
        """an output the user may not write is refused; a replaced one keeps its mode"""
        self.need_fixtures()
        # As root (who may write every file) the refusal is tried as nobody.
        user = self.as_another_user()
        as_root = user is not None
        nobody = 65534
        d = self.scratch_dir()
        os.chmod(d, 0o777)
        out = os.path.join(d, "locked.wav")
        with open(out, "wb") as f:
            f.write(b"finished")
        os.chmod(out, 0o444)
        self.expect_error([self.fx("cbr128.mp3"), "-o", out], 2, "cannot write '%s'" % out,
                          "ermission denied", preexec=user)
        check(read_file(out) == b"finished", "the read-only file was changed")
        check(sorted(os.listdir(d)) == ["locked.wav"], "files %r" % os.listdir(d))
        os.chmod(out, 0o644)
        if self.z.wine:
            return
        kept = os.path.join(d, "kept.wav")
        with open(kept, "wb") as f:
            f.write(b"finished")
        os.chmod(kept, 0o640)
        if as_root:
            os.chown(kept, nobody, nobody)
        self.z.decode(["-q", self.fx("cbr128.mp3"), "-o", kept])
        st = os.stat(kept)
        check(st.st_mode & 0o7777 == 0o640, "mode %o after the replacement" % (st.st_mode & 0o7777))
        if as_root:
            check(st.st_uid == nobody and st.st_gid == nobody, "owner %d:%d after the replacement" %
                  (st.st_uid, st.st_gid))
        check(len(read_file(kept)) > 1000, "not replaced")
