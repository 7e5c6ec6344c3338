# SPDX-License-Identifier: BSD-2-Clause
"""The wine_inputs group of the end-to-end tests: transport streams, stream
choice, tags and covers through zavdecode.exe under Wine, against the
native build."""

import os
import subprocess

from runner import check
from pcm_files import read_file
from wine import Wine


class WineInputs(Wine):
    """Transport streams, tags and covers: the Windows build against the native one."""

    def native(self):
        native = self.args.native
        if not native or not os.path.isfile(native):
            self.skipTest("native zavdecode not found (set ZAV_NATIVE_BUILD_DIR to a native build)")
        return native

    def check_same_text(self, args, status=0):
        """Standard output and the status are the native build's; so is
        standard error but for the program's own name and paths."""
        ours = self.z.run(args)
        theirs = self.z.run(args, binary=self.native())
        check(ours.returncode == status and theirs.returncode == status,
              "%r: status %d (native %d): %r" % (args, ours.returncode, theirs.returncode,
                                                 ours.stderr[-300:]))
        check(ours.stdout.replace(b"\r\n", b"\n") == theirs.stdout,
              "%r: outputs differ:\n%s\n%s" % (args, ours.stdout[:600], theirs.stdout[:600]))
        check(ours.stderr.replace(b"\r\n", b"\n") == theirs.stderr,
              "%r: messages differ: %r, %r" % (args, ours.stderr[-300:], theirs.stderr[-300:]))

    def test_transport_streams(self):
        """Wine: each stream of a transport stream, by number and by PID, and M2TS"""
        self.need_fixtures()
        for case in (["transport.ts"], ["transport.ts", "--stream", "1"],
                     ["transport.ts", "--stream", "0x103"], ["transport.m2ts", "--stream", "1"],
                     ["cbr128.mp3", "--stream", "0"], ["program.vob", "--stream", "0x1c1"]):
            with self.subTest(" ".join(case)):
                self.check_same_output(["-q", "--raw", self.fx(case[0])] + case[1:])
        for case in (["--list-streams", "transport.ts"], ["--list-streams", "--json", "transport.m2ts"],
                     ["--info", "--json", "--stream", "1", "transport.ts"]):
            with self.subTest(" ".join(case)):
                self.check_same_text(case[:-1] + [self.fx(case[-1])])

    def test_lost_packets_and_other_formats(self):
        """Wine: lost packets as damage, and what files that are not MPEG audio are"""
        self.need_fixtures()
        data = read_file(self.fx("transport.ts"))
        packets = [data[i:i + 188] for i in range(0, len(data), 188)]
        audio = [i for i, p in enumerate(packets) if ((p[1] & 0x1F) << 8 | p[2]) == 0x102]
        path = self.z.path("wine-lost.ts")
        with open(path, "wb") as f:
            f.write(b"".join(p for i, p in enumerate(packets) if i not in audio[30:33]))
        self.check_same_output(["--stream", "1", "--raw", path])
        self.check_same_text(["--stream", "1", path, "-o", self.z.path("w.wav")])
        self.check_same_text(["--strict", "-q", "--stream", "1", path, "-o", self.z.path("w.wav")], 3)
        for name in ("other.png", "other.flac", "aac.ts"):
            with self.subTest(name):
                self.check_same_text(["--info", self.fx(name)], 2)

    def test_tags_and_cover(self):
        """Wine: the tags in --info (text and JSON) and --cover"""
        self.need_fixtures()
        for name in ("tagged-lame.mp3", "tagged-utf16.mp3", "tagged-ffmpeg.mp3", "replaygain.mp3"):
            with self.subTest(name):
                self.check_same_text(["--info", "--json", self.fx(name)])
                self.check_same_text(["--info", self.fx(name)])
        cover = self.z.path("wine-cover.jpg")
        r = subprocess.run(self.z.command(["-q", "--cover", cover, self.fx("tagged-ffmpeg.mp3"), "-o",
                                           self.z.path("wine-cover.wav")]),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(r.returncode == 0 and read_file(cover) == read_file(self.fx("cover.jpg")),
              "--cover: %d %r" % (r.returncode, r.stderr))
