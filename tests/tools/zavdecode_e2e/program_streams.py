# SPDX-License-Identifier: BSD-2-Clause
"""The program streams group of the end-to-end tests."""

import json

from runner import check
from pcm_files import read_file
from mpeg_headers import walk_frames
from case import ZavdecodeTest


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
        for absent in ("5", "0x1c5"):
            r = self.z.run(["--stream", absent, self.fx(container), "-o", self.z.path("none.wav")])
            check(r.returncode == 2 and b"has no stream " + absent.encode() in r.stderr and
                  b"(streams: 0 (0x1c0), 1 (0x1c1))" in r.stderr,
                  "absent stream %s: %d %r" % (absent, r.returncode, r.stderr))
