# SPDX-License-Identifier: BSD-2-Clause
"""The transport streams group of the end-to-end tests: MPEG audio in
transport streams made by ffmpeg, stream choice, lost packets, and inputs
that are not MPEG audio."""

import json

from runner import check
from pcm_files import read_file
from case import ZavdecodeTest


def ts_packets(data, size=188):
    """The packets of a transport stream as (PID, bytes)."""
    sync = size - 188
    return [((data[i + sync + 1] & 0x1F) << 8 | data[i + sync + 2], data[i:i + size])
            for i in range(0, len(data) - size + 1, size)]


# What tests/fixtures/lib/inputs.sh put into each multiplex: per stream, the
# elementary stream ffmpeg copied in and the language it was given. The AC-3
# stream of transport.ts comes last.
MULTIPLEXES = (
    ("transport.ts", "MPEG transport stream",
     [("plain48.mp3", "eng"), ("sweep.mp2", "deu"), ("lsf-mono.mp3", None)], "AC-3 audio"),
    ("transport.m2ts", "MPEG transport stream (M2TS, 192-byte packets)",
     [("plain48.mp3", None), ("sweep.mp2", None)], None),
)


class TransportStreams(ZavdecodeTest):
    """MPEG transport streams (.ts, .m2ts) and the choice of a stream."""

    def listing(self, path):
        return json.loads(self.z.decode(["--list-streams", "--json", path]).stdout)

    def test_each_stream_decodes_as_its_elementary_stream(self):
        """each audio stream of a transport stream, by number, by PID and through a pipe"""
        for name, container, streams, other in MULTIPLEXES:
            with self.subTest(name):
                self.need_fixtures()
                path = self.fx(name)
                listing = self.listing(path)
                check([s["index"] for s in listing] == list(range(len(listing))), "%r" % listing)
                check(len(listing) == len(streams) + (1 if other else 0), "%s: %r" % (name, listing))
                if other:
                    check(listing[-1]["kind"] == other and not listing[-1]["decodable"],
                          "%s: %r" % (name, listing[-1]))
                for number, (elementary, language) in enumerate(streams):
                    entry = listing[number]
                    check(entry["kind"] == "MPEG audio" and entry["decodable"] and
                          entry["language"] == language, "%s: %r" % (name, entry))
                    want = self.raw(self.fx(elementary))
                    for spelling in (str(number), entry["stream_hex"]):
                        got = self.raw(path, "--stream", spelling)
                        check(got == want, "%s --stream %s: %d bytes, %s gives %d" %
                              (name, spelling, len(got), elementary, len(want)))
                    gapless = self.decode_bytes(["-q", "--raw", "--stream", str(number), path])
                    check(gapless == self.decode_bytes(["-q", "--raw", self.fx(elementary)]),
                          "%s --stream %d: the default decode differs" % (name, number))
                last = len(streams) - 1
                piped = self.decode_bytes(["-q", "--raw", "--no-gapless", "--stream", str(last), "-"],
                                          stdin=read_file(path))
                check(piped == self.raw(self.fx(streams[last][0])),
                      "%s: standard input gives other samples" % name)
                check(self.raw(path) == self.raw(self.fx(streams[0][0])), "%s: default stream" % name)
                info = json.loads(self.z.decode(["--info", "--json", "--stream", "1", path]).stdout)
                check(info["container"] == container and info["stream_index"] == 1 and
                      info["stream"] == listing[1]["stream"] and
                      info["language"] == streams[1][1], "%s: --info %r" % (name, info))
                text = self.z.decode(["--list-streams", path]).stdout.decode()
                check(text.startswith("0  %s  MPEG audio" % listing[0]["stream_hex"]),
                      "%s: listing %r" % (name, text))

    def test_stream_choice(self):
        """--stream: numbers and identifiers, on every kind of input"""
        self.need_fixtures()
        out = self.z.path("choice.wav")
        plain = self.raw(self.fx("cbr128.mp3"))
        for args, want in ((["--stream", "0"], plain), (["--stream", "0x1c0"], plain)):
            check(self.raw(self.fx("cbr128.mp3"), *args) == want, "elementary stream %r" % args)
        cases = (
            ("cbr128.mp3", "1", "has no stream 1 (streams: 0 (0x1c0))"),
            ("transport.ts", "4", "has no stream 4 (streams: 0 (0x101), 1 (0x102), 2 (0x103), "
                                  "3 (0x104, AC-3 audio))"),
            ("transport.ts", "0x1c0", "has no stream 0x1c0"),
            ("transport.ts", "3", "stream 3 (0x104) is AC-3 audio, not MPEG audio"),
            ("transport.ts", "0x104", "stream 0x104 (0x104) is AC-3 audio, not MPEG audio"),
            ("program.vob", "0x101", "has no stream 0x101"),
        )
        for name, choice, text in cases:
            with self.subTest(name + " --stream " + choice):
                self.expect_error(["--stream", choice, self.fx(name), "-o", out], 2, text)
                self.expect_error(["--info", "--stream", choice, self.fx(name)], 2, text)

    def test_lost_packets_are_damage(self):
        """lost and duplicated packets: reported, counted, and the audio goes on"""
        self.need_fixtures()
        data = read_file(self.fx("transport.ts"))
        kept, seen = [], 0
        for pid, packet in ts_packets(data):
            if pid == 0x102:
                seen += 1
                if seen in (40, 41, 42, 100):
                    continue  # lost
                if seen == 60:
                    kept.append(packet)  # sent twice: not damage
            kept.append(packet)
        path = self.z.path("lost.ts")
        with open(path, "wb") as f:
            f.write(b"".join(kept))
        out = self.z.path("lost.wav")
        r = self.z.decode(["--stream", "1", path, "-o", out])
        err = r.stderr.decode()
        check(err.count("lost on PID 0x102") == 2 and "3 transport packets lost" in err and
              "1 transport packet lost" in err, "messages: %r" % err)
        check("2 faults of the multiplex" in err, "summary: %r" % err)
        got = self.raw(path, "--stream", "1")
        whole = self.raw(self.fx("sweep.mp2"))
        # Layer II frames of 160 kbit/s at 48 kHz are 480 bytes: the four
        # packets' 736 bytes take a few frames with them, no more.
        lost_frames = (len(whole) - len(got)) // (1152 * 4)
        check(len(got) % (1152 * 4) == 0 and 1 <= lost_frames <= 6,
              "%d bytes of PCM, %d without the loss" % (len(got), len(whole)))
        check(got[:1152 * 4 * 10] == whole[:1152 * 4 * 10], "the start differs")
        check(got[-1152 * 4 * 10:] == whole[-1152 * 4 * 10:], "the end differs")
        self.expect_error(["--strict", "--stream", "1", path, "-o", out], 3, "damaged (--strict)")
        r = self.z.run(["-q", "--stream", "1", path, "-o", out])
        check(r.returncode == 0 and r.stderr == b"", "-q: %d %r" % (r.returncode, r.stderr))
        # The other streams lost nothing.
        r = self.z.decode(["--stream", "0", path, "-o", out])
        check(r.stderr == b"", "stream 0: %r" % r.stderr)

    def test_inputs_that_are_not_mpeg_audio(self):
        """files that are not MPEG audio say what they are"""
        self.need_fixtures()
        out = self.z.path("never.wav")
        for name, text in (("other.png", "a PNG image, not MPEG audio"),
                           ("other.jpg", "a JPEG image, not MPEG audio"),
                           ("other.wav", "a WAV file, not MPEG audio"),
                           ("other.flac", "a FLAC file, not MPEG audio"),
                           ("other.m4a", "an MPEG-4 audio file (M4A), not MPEG audio"),
                           ("other.ogg", "an Ogg Vorbis file, not MPEG audio"),
                           ("aac.ts", "an MPEG transport stream without MPEG audio (streams: "
                                      "0 (0x101, AAC audio))")):
            with self.subTest(name):
                self.expect_error([self.fx(name), "-o", out], 2, text)
                self.expect_error(["--info", self.fx(name)], 2, text)
