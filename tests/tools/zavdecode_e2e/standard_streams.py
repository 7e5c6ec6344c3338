# SPDX-License-Identifier: BSD-2-Clause
"""The standard streams group of the end-to-end tests."""

import json

from runner import check
from pcm_files import read_file, read_wav, wav_file
from case import ZavdecodeTest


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
