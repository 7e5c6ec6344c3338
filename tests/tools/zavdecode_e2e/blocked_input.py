# SPDX-License-Identifier: BSD-2-Clause
"""The blocking group of the end-to-end tests: a signal ends a run whose input blocks."""

import os
import signal
import subprocess
import threading
import time

from runner import check
from pcm_files import read_file, read_wav
from case import ZavdecodeTest


class BlockedInput(ZavdecodeTest):
    """One signal ends the run within a second, with the signal's status,
    while the input blocks: a named pipe without a writer, a pipe that
    stalls after some audio, a pipe that stalls while the program still
    looks for the first frame."""

    def test_one_signal_ends_a_blocked_run(self):
        """a signal ends a run that waits for its input"""
        self.need_fixtures()
        if self.z.wine:
            self.skipTest("signals are tested natively")
        audio = read_file(self.fx("plain128.mp3")) * 4
        # what, the bytes given before the input stalls (None: no writer at
        # all), the signal, whether audio is written, the message
        cases = [("named pipe without a writer", None, signal.SIGTERM, False,
                  "interrupted before any audio was found"),
                 ("pipe stalled after 100 kB of audio", audio[:100000], signal.SIGTERM, True,
                  "interrupted; the output ends here"),
                 ("pipe stalled after 100 kB of audio, Ctrl-C", audio[:100000], signal.SIGINT, True,
                  "interrupted; the output ends here"),
                 ("pipe stalled in the search for the first frame", b"no audio " * 10000,
                  signal.SIGINT, False, "interrupted before any audio was found")]
        for what, given, signum, writes, message in cases:
            with self.subTest(what):
                self.check_blocked(given, signum, writes, message)

    def check_blocked(self, given, signum, writes, message):
        d = self.scratch_dir()
        out = os.path.join(d, "x.wav")
        if given is None:
            source = os.path.join(d, "fifo")
            os.mkfifo(source)
            p = subprocess.Popen(self.z.command(["-o", out, source]), stderr=subprocess.PIPE)
        else:
            p = subprocess.Popen(self.z.command(["-o", out, "-"]), stdin=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
            # The writer stays, silent after its bytes, until the program ends.
            threading.Thread(target=lambda: (p.stdin.write(given), p.stdin.flush())).start()
        time.sleep(0.5)
        check(p.poll() is None, "the program did not wait for its input")
        sent = time.monotonic()
        p.send_signal(signum)
        try:
            status = p.wait(timeout=5)
        finally:
            if p.poll() is None:
                p.kill()
            if p.stdin:
                p.stdin.close()
        took = time.monotonic() - sent
        err = p.stderr.read().decode(errors="replace")
        check(status == 128 + signum, "status %d (%s)" % (status, err.strip()))
        check(took < 1.0, "it took %.2f s to end" % took)
        check(message in err, "message %r" % err)
        if not writes:
            check(not os.path.exists(out), "an output without audio was written")
            return
        fmt, riff, size, payload = read_wav(read_file(out))
        want = self.decode_bytes(["-q", "--raw", "-"], stdin=given)
        check(size == len(payload) and payload == want,
              "%d bytes of PCM, the %d bytes given decode to %d" % (len(payload), len(given), len(want)))
