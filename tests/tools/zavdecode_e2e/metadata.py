# SPDX-License-Identifier: BSD-2-Clause
"""The metadata group of the end-to-end tests: the values of tags in --info,
embedded pictures and --cover, ReplayGain, and damaged tags."""

import json
import os
import re
import shutil
import struct
import subprocess

from runner import check
from pcm_files import read_file, samples
from case import ZavdecodeTest
from tag_builders import (ape_with, comment_frame, id3v1_with, id3v2_with, picture_frame,
                          syncsafe, text_frame, user_text_frame, FAKE_SYNC)


def fixture_tags(path):
    """The name=value lines that tests/fixtures/lib/inputs.sh wrote."""
    with open(path, encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


PNG = b"\x89PNG\r\n\x1a\n" + bytes(range(40))
JPEG = b"\xff\xd8\xff\xe0" + FAKE_SYNC[:64] + b"\xff\xd9"


class Metadata(ZavdecodeTest):
    """Tags: their values in --info, pictures, --cover, ReplayGain."""

    def info(self, path):
        return json.loads(self.z.decode(["--info", "--json", path]).stdout)

    def check_values(self, label, info, want):
        """want: field -> (value, tag)."""
        got = {k: (v["value"], v["from"]) for k, v in info["metadata"].items()}
        check(got == want, "%s: values %r, expected %r" % (label, got, want))

    def test_tags_written_by_lame_and_ffmpeg(self):
        """ID3v2.3 (Latin-1, UTF-16), ID3v2.4 (UTF-8) and ID3v1.1 as lame and ffmpeg write them"""
        self.need_fixtures()
        t = fixture_tags(self.fx("tags.txt"))
        common = {"artist": t["artist"], "album": t["album"], "track": t["track"],
                  "genre": t["genre"], "comment": t["comment"]}
        lame = dict(common, title=t["title"], date=t["year"])
        ffmpeg = dict(common, title=t["unicode_title"], album_artist=t["album_artist"],
                      disc=t["disc"], date=t["date"])
        cases = (
            ("tagged-lame.mp3", "ID3v2.3", lame, ["ID3v2.3", "ID3v1.1"], "image/png"),
            ("tagged-utf16.mp3", "ID3v2.3", lame, ["ID3v2.3"], None),
            ("tagged-ffmpeg.mp3", "ID3v2.4", ffmpeg, ["ID3v2.4"], "image/jpeg"),
            ("tagged-ffmpeg3.mp3", "ID3v2.3", ffmpeg, ["ID3v2.3"], None),
        )
        for name, kind, values, tags, picture in cases:
            with self.subTest(name):
                info = self.info(self.fx(name))
                self.check_values(name, info, {k: (v, kind) for k, v in values.items()})
                check([x["kind"] for x in info["tags"]] == tags, "%s: tags %r" % (name, info["tags"]))
                pictures = [(p["mime"], p["bytes"]) for p in info["pictures"]]
                image = {"image/png": "cover.png", "image/jpeg": "cover.jpg"}.get(picture)
                want = [(picture, os.path.getsize(self.fx(image)))] if picture else []
                check(pictures == want, "%s: pictures %r, expected %r" % (name, pictures, want))
                text = self.z.decode(["--info", self.fx(name)]).stdout.decode("utf-8")
                check("  title:        %s (%s)\n" % (values["title"], kind) in text,
                      "%s: text %r" % (name, text))
        # ID3v1.1 alone: the same values, the genre by number, the track
        # without the count of tracks.
        data = read_file(self.fx("tagged-lame.mp3"))
        path = self.z.path("v1-only.mp3")
        with open(path, "wb") as f:
            f.write(data[id3v2_length(data):])
        info = self.info(path)
        v1 = dict(lame, track=t["track"].split("/")[0])
        self.check_values("ID3v1.1", info, {k: (v, "ID3v1.1") for k, v in v1.items()})

    def test_tags_built_here(self):
        """every ID3v2 version and encoding, unsynchronisation, extended headers, APEv2, ID3v1"""
        self.need_fixtures()
        plain = read_file(self.fx("plain128.mp3"))
        want_pcm = self.raw(self.fx("plain128.mp3"))
        title = "Caf\u00e9 \u6771\u4eac \U0001f3b5"  # beyond Latin-1 and beyond the BMP

        def v2(version, encoding, unsynchronise=False, extended=False, text=title):
            frames = [text_frame(version, "TT2" if version == 2 else "TIT2", text, encoding),
                      text_frame(version, "TP1" if version == 2 else "TPE1", "Artist", encoding),
                      text_frame(version, "TCO" if version == 2 else "TCON", "(8)", encoding),
                      comment_frame(version, "A comment", "", encoding),
                      picture_frame(version, "image/jpeg", 3, "front", JPEG, encoding)]
            if version == 4:
                frames.append(text_frame(4, "TDRC", "2020-01-02", encoding))
            return id3v2_with(version, frames, unsynchronise, extended)

        def values(kind, text=title, date=None):
            v = {"title": (text, kind), "artist": ("Artist", kind), "genre": ("Jazz", kind),
                 "comment": ("A comment", kind)}
            if date:
                v["date"] = (date, kind)
            return v

        latin = "Caf\u00e9 au lait"
        cases = (
            ("ID3v2.2 Latin-1", v2(2, "latin-1", text=latin) + plain, values("ID3v2.2", latin)),
            ("ID3v2.2 UTF-16", v2(2, "utf-16") + plain, values("ID3v2.2")),
            ("ID3v2.3 UTF-16, unsynchronised, extended header",
             v2(3, "utf-16", True, True) + plain, values("ID3v2.3")),
            ("ID3v2.4 UTF-16BE, unsynchronised frames, extended header",
             v2(4, "utf-16be", True, True) + plain, values("ID3v2.4", date="2020-01-02")),
            ("ID3v2.4 UTF-8", v2(4, "utf-8") + plain, values("ID3v2.4", date="2020-01-02")),
            ("APEv2 before ID3v1",
             plain + ape_with([("Title", title.encode(), False), ("Album", b"Ape album", False),
                               ("Cover Art (Front)", b"front.jpg\x00" + JPEG, True)]) +
             id3v1_with("v1 title", "v1 artist", "v1 album", "1999", "v1 comment", 4, 17),
             {"title": (title, "APEv2"), "album": ("Ape album", "APEv2"),
              "artist": ("v1 artist", "ID3v1.1"), "date": ("1999", "ID3v1.1"),
              "comment": ("v1 comment", "ID3v1.1"), "track": ("4", "ID3v1.1"),
              "genre": ("Rock", "ID3v1.1")}),
            ("ID3v2 before APEv2", v2(3, "latin-1", text=latin) + plain +
             ape_with([("Title", b"ape title", False), ("Album", b"Ape album", False)]),
             dict(values("ID3v2.3", latin), album=("Ape album", "APEv2"))),
        )
        for label, data, want in cases:
            with self.subTest(label):
                path = self.z.path("built.mp3")
                with open(path, "wb") as f:
                    f.write(data)
                info = self.info(path)
                self.check_values(label, info, want)
                check([(p["type"], p["mime"], p["bytes"]) for p in info["pictures"]] ==
                      [(3, "image/jpeg", len(JPEG))], "%s: pictures %r" % (label, info["pictures"]))
                check(self.raw(path) == want_pcm, "%s: the audio differs" % label)
                cover = self.z.path("built-cover.jpg")
                self.z.decode(["-q", "--cover", cover, "--info", path])
                check(read_file(cover) == JPEG, "%s: --cover wrote other bytes" % label)

    def test_id3v1_genres_by_number(self):
        """ID3v1 genres 0..147 by the names lame gives them"""
        self.need_fixtures()
        lame = shutil.which("lame")
        if not lame:
            self.skipTest("lame not installed")
        r = subprocess.run([lame, "--genre-list"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        names = {}
        for line in (r.stdout + r.stderr).decode().splitlines():
            m = re.match(r"\s*(\d+) (.+)$", line)
            if m:
                names[int(m.group(1))] = m.group(2).strip()
        check(len(names) >= 148, "lame lists %d genres" % len(names))
        plain = read_file(self.fx("plain128.mp3"))
        path = self.z.path("genre.mp3")
        wrong = []
        for number in sorted(names):
            with open(path, "wb") as f:
                f.write(plain + id3v1_with("t", genre=number))
            got = self.info(path)["metadata"].get("genre", {}).get("value")
            if got != names[number]:
                wrong.append((number, got, names[number]))
        check(not wrong, "genres that differ (number, ours, lame's): %r" % wrong)

    def test_cover(self):
        """--cover writes the front cover, with --info or with the decode"""
        self.need_fixtures()
        cover = self.z.path("cover-out.jpg")
        out = self.z.path("cover-decode.wav")
        r = self.z.decode(["--cover", cover, self.fx("tagged-ffmpeg.mp3"), "-o", out])
        check(r.stderr == b"" and read_file(cover) == read_file(self.fx("cover.jpg")),
              "the front cover of tagged-ffmpeg.mp3")
        check(read_file(out) == read_file(self.write_wav("tagged-ffmpeg.mp3")), "the decode beside it")
        # lame writes its picture as "other": the only picture is taken.
        self.z.decode(["--cover", cover, "--info", self.fx("tagged-lame.mp3")])
        check(read_file(cover) == read_file(self.fx("cover.png")), "the picture of tagged-lame.mp3")
        r = self.z.decode(["-v", "--cover", cover, "--info", self.fx("tagged-ffmpeg.mp3")])
        check(b"wrote the front cover (image/jpeg, 228 bytes, from the ID3v2.4 tag)" in r.stderr
              or b"wrote the front cover (image/jpeg," in r.stderr, "-v: %r" % r.stderr)
        os.remove(out)
        for args, status, text in (
                ([self.fx("cbr128.mp3")], 2, "has no front cover (no pictures in its tags)"),
                ([self.fx("program.vob")], 2, "carries no tags; no cover written"),
                ([self.fx("cbr128.mp3"), self.fx("vbr.mp3")], 1, "--cover names one file"),
                (["-"], 1, "--cover reads the tags of a file, not standard input")):
            with self.subTest(" ".join(os.path.basename(a) for a in args)):
                self.expect_error(["--cover", cover] + args + ["-O", self.z.work], status, text)
        check(not os.path.exists(out), "a decode ran after a failed --cover")
        self.expect_error(["--cover", self.z.work, self.fx("tagged-ffmpeg.mp3")], 2,
                          "cannot write the cover to")

    def test_replay_gain(self):
        """ReplayGain of the LAME tag, of ID3v2 and of APEv2"""
        self.need_fixtures()
        lame_says = read_file(self.fx("replaygain.txt")).decode().strip()
        m = re.match(r"([-+]?[0-9.]+) ?dB", lame_says)
        check(m, "replaygain.txt: %r" % lame_says)
        info = self.info(self.fx("replaygain.mp3"))
        gains = info["replay_gain"]
        check(len(gains) == 1 and gains[0]["from"] == "LAME tag", "%r" % gains)
        check(abs(gains[0]["track_gain"] - float(m.group(1))) < 0.05,
              "track gain %r, lame said %s" % (gains[0]["track_gain"], lame_says))
        # The peak lame measured on its own decode, against ours.
        pcm = samples(self.decode_bytes(["-q", "--raw", self.fx("replaygain.mp3")]))
        peak = max(abs(v) for v in pcm) / 32768
        check(gains[0]["track_peak"] is not None and abs(gains[0]["track_peak"] - peak) < 0.02 + 0.05 * peak,
              "peak %r, the decode's %.4f" % (gains[0]["track_peak"], peak))
        plain = read_file(self.fx("plain128.mp3"))
        path = self.z.path("rg.mp3")
        tag = id3v2_with(4, [user_text_frame(4, "REPLAYGAIN_TRACK_GAIN", "-6.48 dB"),
                             user_text_frame(4, "REPLAYGAIN_TRACK_PEAK", "0.987654"),
                             user_text_frame(4, "replaygain_album_gain", "-7.00 dB")])
        ape = ape_with([("REPLAYGAIN_ALBUM_GAIN", b"+1.50 dB", False),
                        ("REPLAYGAIN_ALBUM_PEAK", b"1.020000", False)])
        with open(path, "wb") as f:
            f.write(tag + plain + ape)
        gains = {g["from"]: g for g in self.info(path)["replay_gain"]}
        check(gains.keys() == {"ID3v2.4", "APEv2"}, "%r" % gains)
        check((gains["ID3v2.4"]["track_gain"], gains["ID3v2.4"]["track_peak"],
               gains["ID3v2.4"]["album_gain"], gains["ID3v2.4"]["album_peak"]) ==
              (-6.48, 0.987654, -7.0, None), "ID3v2: %r" % gains["ID3v2.4"])
        check((gains["APEv2"]["album_gain"], gains["APEv2"]["album_peak"]) == (1.5, 1.02),
              "APE: %r" % gains["APEv2"])
        text = self.z.decode(["--info", path]).stdout.decode()
        check("  replay gain:  track -6.48 dB, track peak 0.987654, album -7.00 dB (ID3v2.4)" in text,
              "text %r" % text)

    def test_damaged_and_hostile_tags(self):
        """damaged or hostile tags: described as far as they can be, the audio never hidden"""
        self.need_fixtures()
        plain = read_file(self.fx("plain128.mp3"))
        want_pcm = self.raw(self.fx("plain128.mp3"))
        good = text_frame(3, "TIT2", "Title")

        def tag3(frames, size=None):
            body = b"".join(frames) + b"\x00" * 16
            return b"ID3\x03\x00\x00" + syncsafe(len(body) if size is None else size) + body

        long_frame = b"TPE1" + b"\x7f\xff\xff\xff" + b"\x00\x00\x00abc"
        cases = (
            ("a frame longer than the tag", tag3([good, long_frame]) + plain, "Title"),
            ("a tag longer than the file", tag3([good], size=len(plain) * 3) + plain, "Title"),
            ("a tag that claims the audio", tag3([good], size=len(plain) // 2) + plain, "Title"),
            ("UTF-16 of odd length, no terminator",
             tag3([b"TIT2" + b"\x00\x00\x00\x06\x00\x00" + b"\x01\xff\xfeA\x00B"]) + plain, "A"),
            ("a picture frame cut short", tag3([good, b"APIC\x00\x00\x00\x03\x00\x00\x00im"]) + plain,
             "Title"),
            ("an extended header of a huge size",
             b"ID3\x03\x00\x40" + syncsafe(40) + b"\x7f\xff\xff\xff" + b"\x00" * 36 + plain, None),
            ("frames of junk bytes", tag3([good, FAKE_SYNC]) + plain, "Title"),
            ("an APE footer that claims the audio",
             plain + b"APETAGEX" + bytes([0xD0, 7, 0, 0]) + (len(plain) // 2).to_bytes(4, "little") +
             b"\x05\x00\x00\x00" + b"\x00" * 12, None),
            ("an APE item longer than its tag",
             plain + ape_item_claiming(1000), None),
            ("control characters", tag3([text_frame(3, "TIT2", "a\x1b[31mb\nc")]) + plain,
             "a\x1b[31mb\nc"),
        )
        for label, data, title in cases:
            with self.subTest(label):
                path = self.z.path("hostile.mp3")
                with open(path, "wb") as f:
                    f.write(data)
                r = self.z.run(["--info", "--json", path])
                check(r.returncode == 0, "%s: --info status %d: %r" % (label, r.returncode, r.stderr))
                info = json.loads(r.stdout)
                got = info["metadata"].get("title", {}).get("value")
                check(got == title, "%s: title %r" % (label, got))
                check(self.raw(path) == want_pcm, "%s: the audio differs" % label)
                text = self.z.decode(["--info", path]).stdout
                check(b"\x1b" not in text, "%s: a control character reached the listing" % label)


def ape_item_claiming(size):
    """An APEv2 tag (without header) whose one item claims size bytes."""
    items = struct.pack("<II", size, 0) + b"Title\x00T"
    return items + b"APETAGEX" + struct.pack("<IIII", 2000, len(items) + 32, 1, 0) + b"\x00" * 8


def id3v2_length(data):
    size = data[6] << 21 | data[7] << 14 | data[8] << 7 | data[9]
    return 10 + size
