// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/tools/memory_stream.h"
#include "tools/host/id3_tags.h"

namespace zavhost {
namespace {

// Builds ID3v2, APE, ID3v1 and Lyrics3 tags byte by byte, sets them before, after or between MPEG
// audio frames in a MemoryStream, and checks how many bytes the tag functions report. The builders
// return plain byte vectors, so a tag's expected length is the size of its vector. Damage is made
// by overwriting single bytes of a good tag, which ties those tests to the field offsets the
// builders use. Where a length cannot be right, the expected answer is 0, so that the bytes count
// as audio.
std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The size field holds 7 bits in each byte and leaves out the 10-byte header and the footer: a
// body of 300 is written as 0, 0, 2, 44, since 2 x 128 + 44 = 300. Flag 0x10 announces the footer.
std::vector<uint8_t> Id3v2(uint32_t body, bool footer, uint8_t version = 4) {
    std::vector<uint8_t> t = {'I',
                              'D',
                              '3',
                              version,
                              0,
                              uint8_t(footer ? 0x10 : 0),
                              uint8_t(body >> 21 & 0x7F),
                              uint8_t(body >> 14 & 0x7F),
                              uint8_t(body >> 7 & 0x7F),
                              uint8_t(body & 0x7F)};
    t.resize(10 + body, 0xFF); // the body may hold anything, frame syncs included
    if (footer) {
        // The footer is the header again with its three letters reversed, so it is copied before
        // anything more is appended. It makes the whole tag 20 + body bytes long.
        std::vector<uint8_t> f(t.begin(), t.begin() + 10);
        f[0] = '3', f[1] = 'D', f[2] = 'I';
        Append(&t, f);
    }
    return t;
}

void Append32(std::vector<uint8_t>* to, uint32_t v) {
    for (int i = 0; i < 4; ++i) to->push_back(uint8_t(v >> (8 * i)));
}

// An APE tag whose items take items bytes: one binary item (the value may
// hold anything, frame syncs included).
std::vector<uint8_t> Ape(uint32_t items, bool header) {
    // A header or footer block is 32 bytes: the 8-letter mark, four little-endian words and 8 zero
    // bytes. Its size word counts the items and the footer but not the header, so a tag with both
    // blocks is items + 64 bytes long although it states items + 32.
    auto block = [&](uint32_t flags) {
        std::vector<uint8_t> b = Bytes("APETAGEX");
        for (uint32_t v : {2000u, items + 32, 1u, flags}) Append32(&b, v);
        b.resize(32, 0);
        return b;
    };
    std::vector<uint8_t> t;
    if (header) Append(&t, block(0xA0000000u));
    const std::vector<uint8_t> key = Bytes("Cover Art (Front)");
    // What is left for the value after two 4-byte words, the 17-letter key and its zero. An items
    // below 26 would make this unsigned subtraction wrap around; Ape(30, false) leaves a value of
    // 4 bytes.
    Append32(&t, uint32_t(items - 8 - key.size() - 1));
    Append32(&t, 2); // binary
    Append(&t, key);
    t.push_back(0);
    t.resize(t.size() + items - 8 - key.size() - 1, 0xFF);
    Append(&t, block(header ? 0x80000000u : 0));
    return t;
}

// An ID3v1 tag has a fixed length of 128 bytes and states no size, so its first three letters are
// all there is to recognise it by.
std::vector<uint8_t> Id3v1() {
    std::vector<uint8_t> t = Bytes("TAG");
    t.resize(128, 0xFF);
    return t;
}

TEST(Id3v2, LengthWithSyncSafeSizeAndFooter) {
    std::vector<uint8_t> t = Id3v2(300, false);
    EXPECT_EQ(Id3v2TagLength(t.data(), t.size()), 310u);
    t = Id3v2(300, true);
    // The size field still says 300; the 10 bytes more come from the footer flag.
    EXPECT_EQ(Id3v2TagLength(t.data(), t.size()), 320u);
    t[6] = 0x80; // not sync-safe
    EXPECT_EQ(Id3v2TagLength(t.data(), t.size()), 0u);
    std::vector<uint8_t> audio = Frame(kL3Header, kL3Length);
    EXPECT_EQ(Id3v2TagLength(audio.data(), audio.size()), 0u);
}

TEST(Id3v2, ContentEndsWhereFramesAndPaddingEnd) {
    // A frame of 5 bytes and 20 of padding: 45 bytes of tag.
    std::vector<uint8_t> tag = Bytes("ID3");
    Append(&tag, {3, 0, 0, 0, 0, 0, 35});
    Append(&tag, Bytes("TIT2"));
    // The frame's size of 5 covers the encoding byte 0 and four letters. With its 10-byte frame
    // header and the 20 bytes of padding that makes the 35 in the tag header, and 45 with that
    // header.
    Append(&tag, {0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd'});
    tag.resize(45, 0);
    struct Case {
        const char* name;
        uint8_t sizeByte, flags;
        uint64_t end;
    };
    // A size byte of 75 puts the declared end at 85, 40 bytes into the audio. The frame and the
    // zero padding stop at 45, which is the answer unless flag 0x80 is set; then the declared end
    // stands.
    for (const Case& c : {Case{"filled as declared", 35, 0, 45},
                          Case{"declared 40 bytes more, the audio's", 75, 0, 45},
                          Case{"unsynchronised: as declared", 75, 0x80, 85}}) {
        std::vector<uint8_t> data = tag;
        data[9] = c.sizeByte;
        data[5] = c.flags;
        Append(&data, Layer3Stream(2));
        MemoryStream s(data);
        EXPECT_EQ(Id3v2ContentEnd(s, LeadingTags(s, 0).front()), c.end) << c.name;
    }
}

TEST(Id3v2, SkipsSeveralLeadingTags) {
    std::vector<uint8_t> data = Id3v2(100, false, 3);
    Append(&data, Id3v2(50, true));
    size_t tags = data.size();
    Append(&data, Layer3Stream(2));
    MemoryStream s(data);
    EXPECT_EQ(SkipLeadingTags(s, 0), tags);
}

TEST(TrailingTags, EveryKindAndOrder) {
    std::vector<uint8_t> audio = Layer3Stream(4);
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> tags;
    };
    std::vector<uint8_t> lyrics = Bytes("LYRICSBEGININD00003110");
    // Lyrics3 v2 closes with six decimal digits and LYRICS200. The digits count what stands before
    // them, here 22 bytes, so the field reads 000022 and the tag is 22 + 15 = 37 bytes long.
    std::string size = std::to_string(lyrics.size());
    Append(&lyrics, Bytes(std::string(6 - size.size(), '0') + size + "LYRICS200"));
    std::vector<Case> cases = {
        {"none", {}},
        {"ID3v1", {Id3v1()}},
        {"APE with header", {Ape(200, true)}},
        {"APE without header", {Ape(200, false)}},
        {"APE then ID3v1", {Ape(64, true), Id3v1()}},
        {"Lyrics3v2 then ID3v1", {lyrics, Id3v1()}},
        {"ID3v1 then APE", {Id3v1(), Ape(30, false)}},
        {"appended ID3v2", {Id3v2(90, true)}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = audio;
        size_t tagBytes = 0;
        for (const auto& t : c.tags) {
            Append(&data, t);
            tagBytes += t.size();
        }
        MemoryStream s(data);
        EXPECT_EQ(TrailingTagLength(s, 0, data.size()), tagBytes) << c.name;
    }
}

std::vector<uint8_t> Lyrics3() {
    std::vector<uint8_t> t = Bytes("LYRICSBEGININD0000211LYR00005words");
    // Taken before the end mark is appended, because the digits do not count themselves: 34 bytes
    // here, 49 in the finished tag.
    std::string size = std::to_string(t.size());
    Append(&t, Bytes(std::string(6 - size.size(), '0') + size + "LYRICS200"));
    return t;
}

TEST(TagsBetweenFrames, RecognisedFromTheirStart) {
    // The end of one file and the start of the next: ID3v1, APE with a
    // header, Lyrics3 and ID3v2, as joined files carry them.
    struct Piece {
        std::vector<uint8_t> bytes;
        TagKind kind;
    };
    std::vector<Piece> pieces = {{Id3v1(), TagKind::kId3v1},
                                 {Ape(100, true), TagKind::kApe},
                                 {Lyrics3(), TagKind::kLyrics3},
                                 {Id3v2(300, false, 3), TagKind::kId3v2}};
    std::vector<uint8_t> all;
    for (const Piece& p : pieces) Append(&all, p.bytes);
    MemoryStream s(all);
    uint64_t at = 0;
    for (const Piece& p : pieces) {
        TagKind kind;
        EXPECT_EQ(TagLengthAt(s, at, all.size(), &kind), p.bytes.size()) << TagName(p.kind);
        EXPECT_EQ(kind, p.kind);
        // Advances by the expected length and not by the returned one, so that one wrong answer
        // does not shift the pieces after it.
        at += p.bytes.size();
    }
    // Not from the start: an APE tag without a header, a tag that would
    // reach past the end, plain audio.
    TagKind kind;
    MemoryStream noHeader(Ape(100, false));
    // 132 is the whole tag, 100 bytes of items and a 32-byte footer; at its start there is just an
    // item, with no mark to recognise.
    EXPECT_EQ(TagLengthAt(noHeader, 0, 132, &kind), 0u);
    // The APE tag at 128, behind the ID3v1 tag, is 164 bytes long, but an end of 200 leaves it 72.
    EXPECT_EQ(TagLengthAt(s, 128, 200, &kind), 0u);
    MemoryStream audio(Frame(kL3Header, kL3Length));
    EXPECT_EQ(TagLengthAt(audio, 0, kL3Length, &kind), 0u);
    EXPECT_EQ(TagText(TagKind::kApe, 5), "an APE tag of 5 bytes");
    EXPECT_EQ(TagText(TagKind::kLyrics3, 7), "a Lyrics3 tag of 7 bytes");
}

TEST(TrailingTags, NeverMoreThanTheData) {
    std::vector<uint8_t> data = Bytes("TAG"); // too short for an ID3v1 tag
    MemoryStream s(data);
    EXPECT_EQ(TrailingTagLength(s, 0, data.size()), 0u);
    std::vector<uint8_t> ape = Ape(40, true);
    // Byte 12 of the footer is the low byte of its size. It goes from 72 to 240, more than the 104
    // bytes of the tag.
    ape[ape.size() - 32 + 12] = 0xF0; // the footer claims more than there is
    MemoryStream t(ape);
    EXPECT_EQ(TrailingTagLength(t, 0, ape.size()), 0u);
}

TEST(TrailingTags, DamagedLengthsDoNotTakeTheAudio) {
    // Each footer claims 1000 more bytes than its tag has: they would reach
    // into the audio, whose bytes do not start a tag.
    auto claimMore = [](std::vector<uint8_t> tag, size_t at, bool syncSafe) {
        // Sync-safe sizes are read from four bytes, high byte first; an APE size from its two low
        // bytes, low byte first. Two are enough here, since 132 + 1000 stays below 65536. The tag
        // is passed by value, so the caller's copy stays whole.
        uint32_t v = syncSafe ? uint32_t(tag[at]) << 21 | uint32_t(tag[at + 1]) << 14 |
                                    uint32_t(tag[at + 2]) << 7 | tag[at + 3]
                              : uint32_t(tag[at]) | uint32_t(tag[at + 1]) << 8;
        v += 1000;
        if (syncSafe)
            for (int i = 0; i < 4; ++i) tag[at + size_t(i)] = uint8_t(v >> (21 - 7 * i) & 0x7F);
        else
            tag[at] = uint8_t(v), tag[at + 1] = uint8_t(v >> 8);
        return tag;
    };
    std::vector<uint8_t> ape = Ape(100, true), bare = Ape(100, false), id3 = Id3v2(90, true);
    struct Case {
        const char* name;
        std::vector<uint8_t> tag;
    };
    for (const Case& c : {Case{"APE with header", claimMore(ape, ape.size() - 32 + 12, false)},
                          Case{"APE without header", claimMore(bare, bare.size() - 32 + 12, false)},
                          Case{"appended ID3v2", claimMore(id3, id3.size() - 4, true)}}) {
        // Ten frames make 4173 bytes, so a claim of 1000 more still fits into the data and
        // comparing it with the data's size would not reveal the damage.
        std::vector<uint8_t> data = Layer3Stream(10);
        Append(&data, c.tag);
        MemoryStream s(data);
        EXPECT_EQ(TrailingTagLength(s, 0, data.size()), 0u) << c.name;
    }
}

} // namespace
} // namespace zavhost
