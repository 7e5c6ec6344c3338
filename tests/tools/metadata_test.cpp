// SPDX-License-Identifier: BSD-2-Clause
// Reading tags: their text in every encoding, the frames and items of
// ID3v2, ID3v1 and APE, and the merge of several tags.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/memory_stream.h"
#include "tools/zavdecode/ape_tag.h"
#include "tools/zavdecode/genres.h"
#include "tools/zavdecode/id3v1_tag.h"
#include "tools/zavdecode/id3v2_tag.h"
#include "tools/zavdecode/metadata.h"
#include "tools/zavdecode/tag_text.h"

namespace zavdecode {

using zavhost::Append;
using zavhost::Layer3Stream;
using zavhost::MemoryStream;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes tags of each format as bytes, has the readers turn them into TagContents, and compares
// text, pictures, gain values and the damaged mark with what was put in. The builders nest: text
// goes into frames or items, these into a tag, and the tag is read directly or from a MemoryStream
// with audio around it. MergeTags then makes one Metadata from several tags, where the order of
// the list decides which value wins. Text is handed over as std::string and copied byte for byte,
// so a string that holds zero bytes must be built with an explicit length.
Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Joins the pieces in the order written. Sizes are computed by the callers, from pieces that are
// already complete.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) Append(&all, p);
    return all;
}

TEST(TagText, EveryEncoding) {
    struct Case {
        const char* name;
        int encoding;
        Bytes bytes;
        std::string text;
        size_t used;
    };
    // The literal is split before the e because a hex escape takes every hex digit that follows;
    // unsplit, the e would become part of the escape.
    const std::string grusse = "Gr\xc3\xbc\xc3\x9f" "e"; // "Grüße"
    const std::string face = "\xf0\x9f\x98\x80";           // U+1F600, two UTF-16 units
    const std::string bad = "\xef\xbf\xbd";                // U+FFFD
    // The last number is how many bytes the string used up, its terminator included: the first
    // case uses 6 and leaves the x for whatever follows. In UTF-16 a terminator is a whole zero
    // unit, so the bytes 01 00 00 41 are two characters although two zeros stand side by side.
    // Malformed input yields U+FFFD and reading goes on, so the b after a broken 0xC3 survives.
    const std::vector<Case> cases = {
        {"Latin-1", kLatin1, {'G', 'r', 0xFC, 0xDF, 'e', 0, 'x'}, grusse, 6},
        {"Latin-1 to the end", kLatin1, {'a', 'b'}, "ab", 2},
        {"UTF-16 little-endian mark", kUtf16WithBom, {0xFF, 0xFE, 'G', 0, 'r', 0, 0xFC, 0, 0, 0}, "Gr\xc3\xbc", 10},
        {"UTF-16 big-endian mark", kUtf16WithBom, {0xFE, 0xFF, 0, 'G', 0xD8, 0x3D, 0xDE, 0x00, 0, 0}, "G" + face, 10},
        {"UTF-16 without a mark", kUtf16WithBom, {'o', 0, 'k', 0}, "ok", 4},
        {"UTF-16BE", kUtf16BigEndian, {0, 'o', 0, 'k', 0, 0, 0, 'x'}, "ok", 6},
        {"UTF-16 odd byte at the end", kUtf16BigEndian, {0, 'o', 0}, "o", 3},
        {"UTF-16 lone surrogate", kUtf16BigEndian, {0xDC, 0x00, 0, 'a'}, bad + "a", 4},
        {"UTF-16 terminator only at an even offset", kUtf16BigEndian, {0x01, 0x00, 0x00, 0x41, 0, 0}, "\xc4\x80" "A", 6},
        {"UTF-8", kUtf8, B(grusse + std::string(1, '\0')), grusse, grusse.size() + 1},
        {"UTF-8 broken", kUtf8, {'a', 0xC3, 'b', 0xFF, 0xE2, 0x82}, "a" + bad + "b" + bad + bad, 6},
        {"UTF-8 overlong and surrogate", kUtf8, {0xC0, 0xAF, 0xED, 0xA0, 0x80}, bad + bad + bad, 5},
    };
    for (const Case& c : cases) {
        size_t used = 0;
        // Declared inside the loop so that the byte order of one case cannot carry over to the
        // next. The text without a mark is read as little-endian from this starting value.
        bool bigEndian = false;
        EXPECT_EQ(DecodeTagString(c.encoding, c.bytes.data(), c.bytes.size(), &used, &bigEndian),
                  c.text)
            << c.name;
        EXPECT_EQ(used, c.used) << c.name;
    }
}

TEST(Genres, NamesAndReferences) {
    EXPECT_EQ(GenreName(0), "Blues");
    EXPECT_EQ(GenreName(17), "Rock");
    EXPECT_EQ(GenreName(79), "Hard Rock");
    EXPECT_EQ(GenreName(147), "SynthPop");
    EXPECT_EQ(GenreName(191), "Psybient");
    // 191 is the last number with a name; from 192 on the answer is empty, 255 included.
    EXPECT_EQ(GenreName(192), "");
    EXPECT_EQ(GenreName(255), "");
    // Numbers in parentheses become names, joined when there are several, but text after a
    // reference replaces it. A doubled parenthesis stands for a literal one, a number without a
    // name stays a number, and a reference that is not closed is kept as text.
    const std::pair<const char*, const char*> cases[] = {
        {"(17)", "Rock"},           {"17", "Rock"},         {"(17)(18)", "Rock; Techno"},
        {"(17)Rock & Roll", "Rock & Roll"}, {"(RX)(CR)", "Remix; Cover"}, {"((xyz)", "(xyz)"},
        {"Jazz", "Jazz"},           {"(300)", "300"},       {"(17", "(17"},
        {"", ""}};
    for (auto [text, genre] : cases) EXPECT_EQ(Id3v2Genre(text), genre) << text;
}

// ID3v2 frames and tags, written here.
Bytes Size(uint32_t n, int version) {
    // Version 2.2 has three size bytes, 2.3 four full ones and 2.4 four of 7 bits. A size of 200
    // is 0, 0, 0, 200 in 2.3 but 0, 0, 1, 72 in 2.4, so a reader that mixes them up loses its
    // place from 128 bytes on.
    if (version == 2) return {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    if (version == 3) return {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    return {uint8_t(n >> 21 & 0x7F), uint8_t(n >> 14 & 0x7F), uint8_t(n >> 7 & 0x7F),
            uint8_t(n & 0x7F)};
}

// Version 2.2 frames have a three-letter id and no flags, which makes a 6-byte header; later ones
// take 10 bytes. The id must have the right length for the version, as it is not checked. The
// format argument is the second flag byte, and the body must already be in the form those flags
// announce, because the size is taken from it as it stands.
Bytes FrameOf(int version, const std::string& id, const Bytes& body, uint8_t format = 0) {
    Bytes f = Cat({B(id), Size(uint32_t(body.size()), version)});
    if (version > 2) Append(&f, {0, format});
    Append(&f, body);
    return f;
}

// Puts the encoding byte in front and converts nothing, so the string must already be in that
// encoding.
Bytes Text(const std::string& s, int encoding = kLatin1) {
    return Cat({{uint8_t(encoding)}, B(s)});
}

// Puts a zero after each 0xFF that is last or is followed by 0 or by 0xE0 and above, so that no
// frame sync appears. The case of a following 0 is needed for the way back: without it a genuine
// FF 00 would lose its zero when the stuffing is removed.
Bytes Unsynchronised(const Bytes& b) {
    Bytes out;
    for (size_t i = 0; i < b.size(); ++i) {
        out.push_back(b[i]);
        if (b[i] == 0xFF && (i + 1 == b.size() || b[i + 1] >= 0xE0 || b[i + 1] == 0))
            out.push_back(0);
    }
    return out;
}

Bytes Tag(int version, const Bytes& frames, uint8_t flags = 0, const Bytes& extended = {}) {
    // Twenty zero bytes of padding follow the frames in each tag built here, so a reader has to
    // recognise the end of the frames by itself.
    Bytes body = Cat({extended, frames, Bytes(20, 0)});
    // Before 2.4 the stuffing covers the whole body and the size counts the stuffed bytes, so it
    // comes before the size is written. In 2.4 it is applied frame by frame, and the caller does
    // it.
    if ((flags & 0x80) && version < 4) body = Unsynchronised(body);
    // The tag's own size is sync-safe in every version, hence the fixed 4 even for a 2.2 or 2.3
    // tag.
    return Cat({B("ID3"), {uint8_t(version), 0, flags}, Size(uint32_t(body.size()), 4), body});
}

// With keep false the pictures are still listed, but without their data.
TagContents Read(const Bytes& tag, bool keep = true) {
    return ReadId3v2Tag(tag.data(), tag.size(), keep);
}

TEST(Id3v2Tag, FieldsOfEachVersion) {
    // Holds both FF E0 and FF 00, so stuffing adds two zeros and turns 9 bytes into 11. A reader
    // that does not remove them correctly gets the wrong picture.
    const Bytes image = {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0x00, 1, 2, 3};
    struct Case {
        const char* name;
        Bytes tag;
        std::string kind;
    };
    // All three tags must give the same fields although they store them differently. The day and
    // month 0405 join the year 2001 as 2001-05-04, which 2.4 holds in one frame. The extended
    // header of 2.3 states 6 without its four size bytes and takes 10 in all, while that of 2.4
    // states 6 with them. A data length of 7 stands before the 2.4 artist and has to be skipped.
    const std::vector<Case> cases = {
        {"2.2", Tag(2, Cat({FrameOf(2, "TT2", Text("Title")), FrameOf(2, "TP1", Text("Artist")),
                            FrameOf(2, "TAL", Text("Album")), FrameOf(2, "TP2", Text("Band")),
                            FrameOf(2, "TRK", Text("3/12")), FrameOf(2, "TPA", Text("1/2")),
                            FrameOf(2, "TYE", Text("2001")), FrameOf(2, "TDA", Text("0405")),
                            FrameOf(2, "TCO", Text("(8)")),
                            FrameOf(2, "COM", Cat({Text("eng"), {0}, B("Comment")})),
                            FrameOf(2, "PIC", Cat({Text("JPG"), {3}, B("Front"), {0}, image}))})),
         "ID3v2.2"},
        {"2.3, unsynchronised, extended header",
         Tag(3,
             Cat({FrameOf(3, "TIT2", Text("Title")), FrameOf(3, "TPE1", Text("Artist")),
                  FrameOf(3, "TALB", Text("Album")), FrameOf(3, "TPE2", Text("Band")),
                  FrameOf(3, "TRCK", Text("3/12")), FrameOf(3, "TPOS", Text("1/2")),
                  FrameOf(3, "TYER", Text("2001")), FrameOf(3, "TDAT", Text("0405")),
                  FrameOf(3, "TCON", Text("(8)")),
                  FrameOf(3, "COMM", Cat({Text("eng"), {0}, B("Comment")})),
                  FrameOf(3, "APIC", Cat({Text("image/jpeg"), {0, 3}, B("Front"), {0}, image}))}),
             0xC0, {0, 0, 0, 6, 0, 0, 0, 0, 0, 0}),
         "ID3v2.3"},
        {"2.4, extended header, frames unsynchronised and with a data length",
         Tag(4,
             Cat({FrameOf(4, "TIT2", Text("Title", kUtf8)),
                  FrameOf(4, "TPE1", Cat({{0, 0, 0, 7}, Text("Artist")}), 0x01),
                  FrameOf(4, "TALB", Text("Album")), FrameOf(4, "TPE2", Text("Band")),
                  FrameOf(4, "TRCK", Text("3/12")), FrameOf(4, "TPOS", Text("1/2")),
                  FrameOf(4, "TDRC", Text("2001-05-04")), FrameOf(4, "TCON", Text("8")),
                  FrameOf(4, "COMM", Cat({Text("eng"), {0}, B("Comment")})),
                  FrameOf(4, "APIC",
                          Unsynchronised(Cat({Text("image/jpeg"), {0, 3}, B("Front"), {0}, image})),
                          0x02)}),
             0x40, {0, 0, 0, 6, 1, 0}),
         "ID3v2.4"},
    };
    for (const Case& c : cases) {
        TagContents t = Read(c.tag);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_FALSE(t.damaged);
        // The length covers the whole tag, with header and padding, and not just the part that
        // held frames.
        EXPECT_EQ(t.bytes, c.tag.size());
        // The order here must match the numbering of the tag fields, because one index serves both
        // lists.
        const std::string want[kTagFieldCount] = {"Title", "Artist", "Album",      "Band",   "3/12",
                                                  "1/2",   "2001-05-04", "Jazz", "Comment"};
        for (int f = 0; f < kTagFieldCount; ++f) EXPECT_EQ(t.fields[size_t(f)], want[f]) << f;
        ASSERT_EQ(t.pictures.size(), 1u);
        EXPECT_EQ(t.pictures[0].type, 3);
        EXPECT_EQ(t.pictures[0].mime, "image/jpeg");
        EXPECT_EQ(t.pictures[0].description, "Front");
        // Counted after the stuffing is removed: 9 bytes also where the tag stores 11.
        EXPECT_EQ(t.pictures[0].bytes, image.size());
        EXPECT_EQ(t.pictures[0].data, image);
        EXPECT_EQ(t.pictures[0].from, c.kind);
        EXPECT_TRUE(Read(c.tag, false).pictures[0].data.empty());
    }
}

TEST(Id3v2Tag, TextEncodingsAndSeveralValues) {
    // Each of the two values brings its own byte order mark, little-endian for the first and
    // big-endian for the second, so the order has to be found anew after each terminator.
    const Bytes utf16 = {1, 0xFF, 0xFE, 'A', 0, 0xE9, 0, 0, 0, 0xFE, 0xFF, 0, 'B', 0, 0};
    // Encoding 2 is big-endian without a mark; the text has no terminator and ends with the frame.
    const Bytes utf16be = {2, 0, 'C', 0x20, 0xAC};
    // The genre string is given its length of 8 so that the zeros inside it are kept. Its closing
    // zero ends the second value and does not start an empty third one.
    const Bytes tag = Tag(4, Cat({FrameOf(4, "TPE1", utf16), FrameOf(4, "TIT2", utf16be),
                                  FrameOf(4, "TCON", Text(std::string("17\0Jazz\0", 8))),
                                  FrameOf(4, "TALB", Text("\xc3\xa9t\xc3\xa9", kUtf8))}));
    TagContents t = Read(tag);
    EXPECT_EQ(t.fields[kArtist], "A\xc3\xa9; B");
    EXPECT_EQ(t.fields[kTitle], "C\xe2\x82\xac");
    EXPECT_EQ(t.fields[kGenre], "Rock; Jazz");
    EXPECT_EQ(t.fields[kAlbum], "\xc3\xa9t\xc3\xa9");
}

TEST(Id3v2Tag, CommentsReplayGainAndUserText) {
    // The plain comment comes last and still wins, so the choice rests on the empty description
    // and not on the order. The gain names are matched in either case, and a value that is no
    // number leaves its field unset.
    const Bytes tag = Tag(
        3, Cat({FrameOf(3, "COMM", Cat({Text("engiTunNORM"), {0}, B(" 0000 0000")})),
                FrameOf(3, "COMM", Cat({Text("engnotes"), {0}, B("described")})),
                FrameOf(3, "COMM", Cat({Text("eng"), {0}, B("plain")})),
                FrameOf(3, "TXXX", Cat({Text("replaygain_track_gain"), {0}, B("-6.50 dB")})),
                FrameOf(3, "TXXX", Cat({Text("REPLAYGAIN_TRACK_PEAK"), {0}, B("0.988")})),
                FrameOf(3, "TXXX", Cat({Text("REPLAYGAIN_ALBUM_GAIN"), {0}, B("+1.25 dB")})),
                FrameOf(3, "TXXX", Cat({Text("REPLAYGAIN_ALBUM_PEAK"), {0}, B("nonsense")})),
                FrameOf(3, "TXXX", Cat({Text("Album Artist"), {0}, B("Band")}))}));
    TagContents t = Read(tag);
    EXPECT_EQ(t.fields[kComment], "plain");
    EXPECT_EQ(t.fields[kAlbumArtist], "Band");
    EXPECT_EQ(t.replayGain.trackGain, -6.5);
    EXPECT_EQ(t.replayGain.trackPeak, 0.988);
    EXPECT_EQ(t.replayGain.albumGain, 1.25);
    EXPECT_FALSE(t.replayGain.albumPeak);
    // A described comment stands in when there is no plain one.
    TagContents only = Read(Tag(3, FrameOf(3, "COMM", Cat({Text("engnotes"), {0}, B("described")}))));
    EXPECT_EQ(only.fields[kComment], "described");
}

TEST(Id3v2Tag, DamagedAndUnreadableParts) {
    // What comes before the damage is kept; the reader stays in the bytes.
    struct Case {
        const char* name;
        Bytes tag;
        bool damaged;
        std::string title, artist;
    };
    const Bytes title = FrameOf(3, "TIT2", Text("Title"));
    Bytes tooLong = FrameOf(3, "TPE1", Text("Artist"));
    // Byte 7 is the low byte of the size, after four letters and three higher bytes. It said 7;
    // with 200 the frame reaches beyond the artist text and all the padding.
    tooLong[7] = 200; // the frame claims more than the tag holds
    Bytes cut = Tag(3, Cat({title, FrameOf(3, "TPE1", Text("Artist"))}));
    // Takes away the 20 bytes of padding and 10 of the 17 bytes of the artist frame. The 7 left
    // are too few even for a frame header, so just the title can be read.
    cut.resize(cut.size() - 30);
    Bytes itunes = FrameOf(4, "TIT2", Text(std::string(130, 'x')));
    // The body has 131 bytes, which a sync-safe size would write as 1, 3. A byte of 131 has its
    // high bit set and cannot be sync-safe, so the reader can tell; if it did not, it would miss
    // the artist frame behind.
    itunes[4] = 0, itunes[5] = 0, itunes[6] = 0, itunes[7] = 131; // a plain size, not sync-safe
    // Damage is reported where the reader loses its place or cannot enter the tag at all. Frames
    // whose length is known but whose content is compressed, encrypted or too short are stepped
    // over, the title behind them is still found, and the tag does not count as damaged.
    const std::vector<Case> cases = {
        {"a frame past the end of the tag", Tag(3, Cat({title, tooLong})), true, "Title", ""},
        {"the file ends inside the tag", cut, true, "Title", ""},
        {"junk instead of a frame", Tag(3, Cat({title, B("t!t2\x01\x02"), FrameOf(3, "TPE1", Text("A"))})), true, "Title", ""},
        {"compressed and encrypted frames passed over",
         Tag(3, Cat({FrameOf(3, "TIT2", Text("zipped"), 0x80), FrameOf(3, "TPE1", Text("secret"), 0x40),
                     title})),
         false, "Title", ""},
        {"2.4 frame with a plain size", Tag(4, Cat({itunes, FrameOf(4, "TPE1", Text("Artist"))})),
         false, std::string(130, 'x'), "Artist"},
        {"2.2 compressed: nothing to read", Cat({B("ID3"), {2, 0, 0x40, 0, 0, 0, 20}, Bytes(20, 0)}), true, "", ""},
        {"version 5", Cat({B("ID3"), {5, 0, 0, 0, 0, 0, 20}, title, Bytes(5, 0)}), true, "", ""},
        {"extended header longer than the tag", Tag(3, title, 0x40, {0, 0, 1, 0}), true, "", ""},
        {"picture frame of one byte", Tag(3, Cat({FrameOf(3, "APIC", {0}), title})), false, "Title", ""},
        {"empty tag", Tag(3, {}), false, "", ""},
    };
    for (const Case& c : cases) {
        TagContents t = Read(c.tag);
        EXPECT_EQ(t.damaged, c.damaged) << c.name;
        EXPECT_EQ(t.fields[kTitle], c.title) << c.name;
        EXPECT_EQ(t.fields[kArtist], c.artist) << c.name;
        // Reads the same tag cut off at every seventh length, from no bytes at all upwards. The
        // results are dropped, as the point is that the reader copes with an end at such places.
        for (size_t n = 0; n < c.tag.size(); n += 7) ReadId3v2Tag(c.tag.data(), n, true);
    }
    // A 2.2 picture's image format is Latin-1 like the rest.
    TagContents t = Read(Tag(2, FrameOf(2, "PIC", Cat({{0}, {'J', 0xFF, 'G'}, {3, 0}, {1, 2}}))));
    ASSERT_EQ(t.pictures.size(), 1u);
    // The format is lowered to small letters, and the byte 0xFF becomes the two UTF-8 bytes of its
    // Latin-1 character.
    EXPECT_EQ(t.pictures[0].mime, "image/j\xc3\xbfg");
}

// Fills the fixed 128 bytes: 3 for the mark, three fields of 30, 4 for the year, 28 for the
// comment, a zero, the track and the genre. Text that is too long would be cut by the resize, and
// shorter text is filled up with zeros.
Bytes Id3v1(const std::string& title, uint8_t trackByte, uint8_t genre) {
    Bytes t = B("TAG");
    auto field = [&t](const std::string& s, size_t n) {
        Bytes f = B(s);
        f.resize(n, 0);
        Append(&t, f);
    };
    field(title, 30);
    field("Artist  ", 30);
    field("Album", 30);
    field("1999", 4);
    field("Comment", 28);
    // This zero followed by a track number that is not zero is what makes the tag an ID3v1.1. In
    // the older form the two bytes are simply the end of a 30-byte comment.
    t.push_back(0);
    t.push_back(trackByte);
    t.push_back(genre);
    return t;
}

TEST(Id3v1Tag, VersionsTrackAndGenre) {
    // The reader gets a pointer without a length and relies on 128 bytes being there. The
    // temporary tag lives until the end of the statement, long enough because the contents are
    // returned by value.
    TagContents t = ReadId3v1Tag(Id3v1("Gr\xfc\xdf" "e", 7, 17).data());
    EXPECT_EQ(t.kind, "ID3v1.1");
    EXPECT_EQ(t.fields[kTitle], "Gr\xc3\xbc\xc3\x9f" "e");
    // The spaces written behind the name are trimmed, as older tags pad with spaces where others
    // use zeros.
    EXPECT_EQ(t.fields[kArtist], "Artist");
    EXPECT_EQ(t.fields[kDate], "1999");
    EXPECT_EQ(t.fields[kTrack], "7");
    EXPECT_EQ(t.fields[kComment], "Comment");
    EXPECT_EQ(t.fields[kGenre], "Rock");
    t = ReadId3v1Tag(Id3v1("T", 0, 255).data());
    EXPECT_EQ(t.kind, "ID3v1");
    EXPECT_EQ(t.fields[kTrack], "");
    EXPECT_EQ(t.fields[kGenre], "");
    // A genre number without a name is kept as digits, whereas 255 means that none is set and
    // leaves the field empty.
    EXPECT_EQ(ReadId3v1Tag(Id3v1("T", 0, 200).data()).fields[kGenre], "200");
}

// Low byte first, as the numbers in an APE tag are stored, in contrast to the sizes of ID3v2.
void Put32(Bytes* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}

// The size counts the value alone, so an item takes 8 + key + 1 + size bytes and the reader has to
// find the key's zero before it can step on. Flags of 2 mark binary data and 4 a link.
Bytes ApeItem(const std::string& key, const Bytes& value, uint32_t flags = 0) {
    Bytes item;
    Put32(&item, uint32_t(value.size()));
    Put32(&item, flags);
    Append(&item, B(key));
    item.push_back(0);
    Append(&item, value);
    return item;
}

Bytes ApeTag(const std::vector<Bytes>& items, uint32_t version = 2000, bool header = true) {
    Bytes body;
    for (const Bytes& i : items) Append(&body, i);
    auto block = [&](uint32_t flags) {
        Bytes b = B("APETAGEX");
        Put32(&b, version);
        // Counts the items and one 32-byte block, the footer. The header is left out, so a reader
        // that wants the whole tag has to add 32 when the flags announce one.
        Put32(&b, uint32_t(body.size() + 32));
        Put32(&b, uint32_t(items.size()));
        Put32(&b, flags);
        b.resize(32, 0);
        return b;
    };
    // The top flag bit says that the tag has a header, and 0x20000000 marks the header block
    // itself. Without a header the footer's flags are 0.
    return Cat({header ? block(0xA0000000u) : Bytes{}, body, block(header ? 0x80000000u : 0)});
}

TEST(ApeTag, ItemsPicturesAndReplayGain) {
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 9, 9};
    // The artist is given a length of 7 so that both names and the zero between them get into the
    // value. Just the front cover has a file name before its image, and the link must not turn up
    // as a field or a picture.
    const std::vector<Bytes> items = {ApeItem("Title", B("T\xc3\xaftle")),
                              ApeItem("ARTIST", B(std::string("One\0Two", 7))),
                              ApeItem("Album Artist", B("Band")), ApeItem("Year", B("2004")),
                              ApeItem("Track", B("5")), ApeItem("Genre", B("Jazz")),
                              ApeItem("Comment", B("bad \xff byte")),
                              ApeItem("REPLAYGAIN_ALBUM_GAIN", B("-3.1 dB")),
                              ApeItem("Cover Art (Front)", Cat({B("cover.png"), {0}, png}), 2),
                              ApeItem("Cover Art (Back)", png, 2),
                              ApeItem("Some Link", B("http://x"), 4)};
    // The same contents must come out with and without the header block.
    for (bool header : {true, false}) {
        const Bytes t = ApeTag(items, 2000, header);
        TagContents a = ReadApeTag(t.data(), t.size(), true);
        EXPECT_FALSE(a.damaged);
        EXPECT_EQ(a.kind, "APEv2");
        EXPECT_EQ(a.fields[kTitle], "T\xc3\xaftle");
        EXPECT_EQ(a.fields[kArtist], "One; Two");
        EXPECT_EQ(a.fields[kAlbumArtist], "Band");
        EXPECT_EQ(a.fields[kDate], "2004");
        EXPECT_EQ(a.fields[kTrack], "5");
        EXPECT_EQ(a.fields[kComment], "bad \xef\xbf\xbd byte");
        EXPECT_EQ(a.replayGain.albumGain, -3.1);
        ASSERT_EQ(a.pictures.size(), 2u);
        // An APE tag has no number for the kind of picture, so 3 and 4 come from the keys for
        // front and back. The image type is likewise not stated and is told from the first bytes
        // of the data.
        EXPECT_EQ(a.pictures[0].type, 3);
        EXPECT_EQ(a.pictures[0].mime, "image/png");
        EXPECT_EQ(a.pictures[0].description, "cover.png");
        EXPECT_EQ(a.pictures[0].data, png);
        EXPECT_EQ(a.pictures[1].type, 4);
    }
    const Bytes v1 = ApeTag({ApeItem("Title", B("x"))}, 1000, false);
    EXPECT_EQ(ReadApeTag(v1.data(), v1.size(), false).kind, "APEv1");
    // An item that claims more than the tag holds ends the reading.
    Bytes damaged = ApeTag({ApeItem("Title", B("T")), ApeItem("Album", B("A"))});
    // The header takes 32 bytes and the first item 8 + 5 + 1 + 1 = 15, so the second item starts
    // at 47. Setting the second byte of its size makes it 240 x 256 + 1 = 61441, far past the end.
    damaged[32 + 15 + 1] = 0xF0; // the second item's size
    TagContents d = ReadApeTag(damaged.data(), damaged.size(), false);
    EXPECT_TRUE(d.damaged);
    EXPECT_EQ(d.fields[kTitle], "T");
    EXPECT_EQ(d.fields[kAlbum], "");
}

TEST(Metadata, TagsAroundTheAudioMergedInOrder) {
    // ID3v2 first, then APE, then ID3v1; every value says where it is from.
    const Bytes front = Tag(3, Cat({FrameOf(3, "TIT2", Text("v2 title")),
                                    FrameOf(3, "APIC", Cat({Text("image/png"), {0, 4}, {0}, {1, 2}}))}));
    const Bytes ape = ApeTag({ApeItem("Title", B("ape title")), ApeItem("Album", B("ape album")),
                              ApeItem("REPLAYGAIN_TRACK_GAIN", B("-2 dB"))});
    const Bytes v1 = Id3v1("v1 title", 9, 8);
    const Bytes audio = Layer3Stream(5);
    MemoryStream file(Cat({front, audio, ape, v1}));
    std::vector<TagContents> tags = ReadLeadingTags(file, false);
    // The search starts behind the leading tag, so that its bytes cannot be taken for a trailing
    // one. The size can be asked for at once because this stream behaves like a file; for a pipe
    // it would be unknown before the end was read.
    for (TagContents& t : ReadTrailingTags(file, front.size(), file.Size().value(), false))
        tags.push_back(std::move(t));
    // The leading tags must be in the list before the trailing ones, as the merge prefers the
    // earlier.
    Metadata m = MergeTags(tags);
    ASSERT_EQ(m.tags.size(), 3u);
    EXPECT_EQ(m.tags[0].kind, "ID3v2.3");
    EXPECT_EQ(m.tags[0].offset, 0u);
    EXPECT_EQ(m.tags[1].kind, "APEv2");
    EXPECT_EQ(m.tags[1].bytes, ape.size());
    EXPECT_EQ(m.tags[2].kind, "ID3v1.1");
    // Offsets count from the start of the file and not from the range that was searched.
    EXPECT_EQ(m.tags[2].offset, front.size() + audio.size() + ape.size());
    struct Want {
        TagField field;
        const char* text;
        const char* from;
    };
    // The title is in all three tags and comes from the first. The album is in the last two and
    // comes from APE. Artist, track and genre are left to ID3v1, where the genre byte 8 reads as
    // Jazz.
    for (const Want& w : {Want{kTitle, "v2 title", "ID3v2.3"}, Want{kAlbum, "ape album", "APEv2"},
                          Want{kArtist, "Artist", "ID3v1.1"}, Want{kTrack, "9", "ID3v1.1"},
                          Want{kGenre, "Jazz", "ID3v1.1"}}) {
        ASSERT_TRUE(m.fields[w.field]) << w.text;
        EXPECT_EQ(m.fields[w.field]->text, w.text);
        EXPECT_EQ(m.fields[w.field]->from, w.from);
    }
    EXPECT_FALSE(m.fields[kAlbumArtist]);
    ASSERT_EQ(m.replayGain.size(), 1u);
    EXPECT_EQ(m.replayGain[0].from, "APEv2");
    ASSERT_EQ(m.pictures.size(), 1u);
    EXPECT_EQ(m.pictures[0].type, 4);
    EXPECT_EQ(m.FrontCover(), &m.pictures[0]) << "the only picture";
}

TEST(Metadata, FrontCoverChoice) {
    // Gives the place of the chosen picture in the list, or -1 when the answer is null. The
    // subtraction works because FrontCover points into the list itself and does not return a copy.
    auto cover = [](std::vector<int> types) {
        Metadata m;
        for (int t : types) {
            Picture p;
            p.type = t;
            m.pictures.push_back(p);
        }
        const Picture* c = m.FrontCover();
        return c ? int(c - m.pictures.data()) : -1;
    };
    // Type 3 is taken wherever it stands. Without one, a lone picture will do whatever its type,
    // and among several the one of type 0. Types 4 and 5 together leave nothing to choose, so
    // there is no cover.
    EXPECT_EQ(cover({4, 3, 0}), 1);
    EXPECT_EQ(cover({4}), 0);
    EXPECT_EQ(cover({4, 0}), 1);
    EXPECT_EQ(cover({4, 5}), -1);
    EXPECT_EQ(cover({}), -1);
}

} // namespace
} // namespace zavdecode
