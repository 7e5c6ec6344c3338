# SPDX-License-Identifier: BSD-2-Clause
"""The tags group of the end-to-end tests."""

import json

from runner import check
from pcm_files import read_file
from tag_builders import ape_tag, id3v1, id3v2, lyrics3
from case import ZavdecodeTest


class Tags(ZavdecodeTest):
    """Metadata tags before, between and after the audio."""

    def test_tags_around_the_audio(self):
        """tags around CBR with Info frame and around a stream without information frame"""
        for name in ("cbr128.mp3", "plain128.mp3"):
            with self.subTest(name):
                self.check_tags(name)

    def check_tags(self, name):
        self.need_fixtures()
        plain = read_file(self.fx(name))
        want_raw = self.raw(self.fx(name))
        want_wav = self.decode_bytes(["-q", "--raw", self.fx(name)])
        variants = {
            "ID3v2.3": id3v2(3) + plain,
            "ID3v2.4 with footer": id3v2(4, footer=True) + plain,
            "two ID3v2 tags": id3v2(3) + id3v2(4) + plain,
            "APEv2": plain + ape_tag(),
            "APEv2 without header": plain + ape_tag(header=False),
            "ID3v1": plain + id3v1(),
            "Lyrics3v2 and ID3v1": plain + lyrics3() + id3v1(),
            "ID3v2, APEv2 and ID3v1": id3v2(3) + plain + ape_tag() + id3v1(),
            "appended ID3v2": plain + id3v2(4, footer=True),
        }
        for label, data in variants.items():
            path = self.z.path("tagged.mp3")
            with open(path, "wb") as f:
                f.write(data)
            check(self.raw(path) == want_raw, "%s: --no-gapless output differs" % label)
            check(self.decode_bytes(["-q", "--raw", path]) == want_wav, "%s: output differs" % label)
            # Through a pipe the end is found only when the input ends.
            check(self.decode_bytes(["-q", "--raw", "-"], stdin=data) == want_wav,
                  "%s: output from standard input differs" % label)
            info = json.loads(self.z.decode(["--info", "--json", path]).stdout)
            check(info["tag_bytes"]["start"] + info["tag_bytes"]["end"] == len(data) - len(plain),
                  "%s: tag bytes %r" % (label, info["tag_bytes"]))
