// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/tools/memory_stream.h"
#include "tools/host/container.h"
#include "tools/host/transport_stream.h"

namespace zavhost {
namespace {

// CRC-32 of the MPEG systems layer, written out here to build tables.
uint32_t Crc(const std::vector<uint8_t>& bytes) {
    // The register starts as all ones, takes the message bits highest first and is not inverted at
    // the end. Other CRC-32 variants with the same polynomial differ in these points and would
    // give tables a wrong check word.
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t b : bytes)
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = ((crc >> 31) ^ (b >> bit)) & 1;
            crc = (crc << 1) ^ (top ? 0x04C11DB7u : 0);
        }
    return crc;
}

TEST(TransportStream, TestCrcIsTheSystemsCrc) {
    const std::string check = "123456789";
    // The customary check value of this CRC variant, so that a mistake in the helper shows here
    // and not as tables rejected in the other tests.
    EXPECT_EQ(Crc(std::vector<uint8_t>(check.begin(), check.end())), 0x0376E6E7u);
}

// One elementary stream as Map() lists it: stream type, PID and raw descriptor bytes. Map() writes
// the descriptor length into a single byte, so the descriptors must stay below 256 bytes.
struct MapEntry {
    int type, pid;
    std::vector<uint8_t> descriptors;
};

// An ISO 639 language descriptor: tag 0x0A, four bytes of content, which are three letters and an
// audio type of 0. The code must have at least three characters.
std::vector<uint8_t> Language(const char* code) {
    return {0x0A, 4, uint8_t(code[0]), uint8_t(code[1]), uint8_t(code[2]), 0};
}

// Writes packets of 188 bytes, or of 192 with a time code in front.
class TsWriter {
  public:
    explicit TsWriter(size_t packetSize = 188) : packetSize_(packetSize) {}

    // One packet; the payload (at most 184 bytes, 182 after a discontinuity)
    // is padded with an adaptation field of stuffing.
    void Packet(int pid, bool unitStart, const std::vector<uint8_t>& payload) {
        // Erasing also reports whether the PID was noted, so the flag goes out on one packet only,
        // the next of that PID.
        const bool discontinuity = discontinuity_.erase(pid) > 0;
        std::vector<uint8_t> p(packetSize_ - 188, 0x5A); // the time code
        const size_t room = 184 - payload.size();
        const bool adaptation = room > 0 || discontinuity;
        p.push_back(0x47);
        p.push_back(uint8_t((unitStart ? 0x40 : 0) | pid >> 8));
        p.push_back(uint8_t(pid));
        // 0x30 announces an adaptation field before the payload, 0x10 payload alone. The low four
        // bits are the continuity counter, which runs separately for each PID, starts at 0 and
        // wraps after 15.
        p.push_back(uint8_t((adaptation ? 0x30 : 0x10) | (counters_[pid]++ & 15)));
        if (adaptation) {
            // The length byte does not count itself. With 20 bytes of room it says 19, and a flags
            // byte and 18 stuffing bytes follow; with 1 byte of room it says 0 and stands alone.
            p.push_back(uint8_t(room - 1));
            if (room > 1) {
                // 0x80 is the discontinuity indicator. It needs the flags byte, which exists only
                // from 2 bytes of room on; this is why such a packet takes at most 182 bytes of
                // payload.
                p.push_back(discontinuity ? 0x80 : 0);
                p.insert(p.end(), room - 2, 0xFF);
            }
        }
        Append(&p, payload);
        // Catches a payload that breaks the size limits, which would shift the packets behind it.
        EXPECT_EQ(p.size(), packetSize_);
        packets.push_back(p);
    }

    // The next packet of pid says that its counter starts afresh, which
    // jumps by jump.
    void Discontinuity(int pid, int jump) {
        discontinuity_.insert(pid);
        counters_[pid] += jump;
    }

    // Takes a section whose length field is already set, appends the check word, highest byte
    // first, and splits the result over packets. Only the first packet is marked as a unit start.
    void Table(int pid, std::vector<uint8_t> section) {
        uint32_t crc = Crc(section);
        for (int i = 3; i >= 0; --i) section.push_back(uint8_t(crc >> (8 * i)));
        // Inserted after the check word is computed, because the CRC covers the section alone.
        // Zero means that the section begins right behind this byte.
        section.insert(section.begin(), 0); // pointer field
        for (size_t at = 0; at < section.size(); at += 184)
            Packet(pid, at == 0,
                   std::vector<uint8_t>(section.begin() + long(at),
                                        section.begin() + long(std::min(at + 184, section.size()))));
    }

    // Writes the program association table on PID 0 from pairs of program number and the PID of
    // its map. Those PIDs must be the ones later given to Map(), or a reader cannot find the maps.
    void Association(const std::vector<std::pair<int, int>>& programs) {
        std::vector<uint8_t> s = {0x00, 0xB0, 0, 0x00, 0x01, 0xC1, 0, 0};
        for (auto [program, pid] : programs)
            Append(&s, {uint8_t(program >> 8), uint8_t(program), uint8_t(0xE0 | pid >> 8),
                        uint8_t(pid)});
        Lengthen(&s);
        Table(0, s);
    }

    // Writes the map of one program. The fixed bytes name 0x100 as the clock PID and declare no
    // program descriptors; five bytes and the descriptors follow for each stream.
    void Map(int pid, int program, const std::vector<MapEntry>& entries) {
        std::vector<uint8_t> s = {0x02, 0xB0, 0,    uint8_t(program >> 8), uint8_t(program),
                                  0xC1, 0,    0,    0xE1,                  0x00,
                                  0xF0, 0};
        for (const MapEntry& e : entries) {
            Append(&s, {uint8_t(e.type), uint8_t(0xE0 | e.pid >> 8), uint8_t(e.pid), 0xF0,
                        uint8_t(e.descriptors.size())});
            Append(&s, e.descriptors);
        }
        Lengthen(&s);
        Table(pid, s);
    }

    // A PES packet of payload, split over packets of up to chunk bytes.
    void Pes(int pid, int streamId, const std::vector<uint8_t>& payload, size_t chunk = 184,
             bool declareLength = true) {
        std::vector<uint8_t> pes = {0, 0, 1, uint8_t(streamId)};
        // The 8 counts the header bytes behind the length field: two of flags, one for the header
        // data length and five of time stamp. A payload of 100 bytes declares 108. Zero leaves the
        // length open, so the packet ends where the next one starts.
        const size_t length = declareLength ? 8 + payload.size() : 0;
        Append(&pes, {uint8_t(length >> 8), uint8_t(length), 0x81, 0x80, 5, 0x21, 0, 1, 0, 1});
        Append(&pes, payload);
        for (size_t at = 0; at < pes.size(); at += chunk)
            Packet(pid, at == 0,
                   std::vector<uint8_t>(pes.begin() + long(at),
                                        pes.begin() + long(std::min(at + chunk, pes.size()))));
    }

    std::vector<uint8_t> File() const {
        std::vector<uint8_t> file;
        for (const std::vector<uint8_t>& p : packets) Append(&file, p);
        return file;
    }

    // Public so that a test can remove, repeat or alter single packets before File() joins them.
    std::vector<std::vector<uint8_t>> packets;

  private:
    // The section length: what follows the length field, check word included.
    static void Lengthen(std::vector<uint8_t>* s) {
        // The first three bytes end with the length field, and the four check bytes are still to
        // come from Table(). An association of one program has 12 bytes here and declares 13.
        const size_t length = s->size() - 3 + 4;
        (*s)[1] = uint8_t(0xB0 | length >> 8);
        (*s)[2] = uint8_t(length);
    }

    size_t packetSize_;
    // The next counter by PID, kept unwrapped and cut to four bits when a packet is written.
    std::map<int, int> counters_;
    std::set<int> discontinuity_;
};

// Filler, not decodable frames: the bytes step by 13, so lost, repeated or swapped pieces show up
// in a comparison. Any 256 bytes in a row contain every byte value, 0x47 among them, so the
// payload also holds false sync bytes.
std::vector<uint8_t> Audio(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 13);
    return v;
}

// Reads with one call of at most 1 MiB and keeps what was delivered; a longer stream would be cut
// without notice.
std::vector<uint8_t> ReadAll(ByteStream& s) {
    std::vector<uint8_t> out(1 << 20);
    out.resize(s.ReadAt(0, out.data(), out.size()));
    return out;
}

// The multiplexed file with the payloads that must come back out of it: first for PID 0x101,
// second for PID 0x201.
struct Muxed {
    std::vector<uint8_t> file;
    std::vector<uint8_t> first, second;
};

// Two programs: MPEG-1 audio (eng) and AC-3 in the first, MPEG-2 audio
// (deu) and AAC in the second; video, padding packets, and PES packets of
// many sizes (some split into short packet payloads, some with no declared
// length).
Muxed Mux(size_t packetSize) {
    Muxed m;
    TsWriter w(packetSize);
    w.Association({{1, 0x100}, {2, 0x200}});
    w.Map(0x100, 1, {{0x02, 0x1E0, {}}, {0x03, 0x101, Language("eng")}, {0x81, 0x102, {}}});
    w.Map(0x200, 2, {{0x04, 0x201, Language("deu")}, {0x0F, 0x202, Language("fra")}});
    // The first stream's payloads grow from 150 to 853 bytes and the second's from 90 to 299, so
    // PES ends fall at varying places in a packet. The streams are interleaved, and each must be
    // gathered from between the others.
    for (int i = 0; i < 20; ++i) {
        w.Pes(0x1E0, 0xE0, Audio(400, uint8_t(i)), 184, false);
        std::vector<uint8_t> a = Audio(150 + size_t(i) * 37, uint8_t(40 + i));
        w.Pes(0x101, 0xC0, a, i % 3 == 0 ? 50 : 184);
        Append(&m.first, a);
        std::vector<uint8_t> b = Audio(90 + size_t(i) * 11, uint8_t(90 + i));
        w.Pes(0x201, 0xC1, b, 184, i % 2 == 0);
        Append(&m.second, b);
        w.Pes(0x102, 0xBD, Audio(100, 3));
        w.Pes(0x202, 0xC2, Audio(100, 4));
        // 0x1FFF is the PID reserved for null packets; they belong to no stream.
        w.Packet(0x1FFF, false, std::vector<uint8_t>(184, 0xFF));
    }
    m.file = w.File();
    return m;
}

TEST(TransportStream, DetectsPacketsOf188And192Bytes) {
    for (size_t size : {size_t(188), size_t(192)}) {
        Muxed m = Mux(size);
        MemoryStream file(m.file);
        std::optional<TransportLayout> layout = TransportStream::Detect(file);
        ASSERT_TRUE(layout) << size;
        EXPECT_EQ(layout->packetSize, size);
        EXPECT_EQ(layout->first, 0u);
        // A recording that starts inside a packet.
        std::vector<uint8_t> cut(m.file.begin() + 100, m.file.end());
        MemoryStream late(cut);
        layout = TransportStream::Detect(late);
        ASSERT_TRUE(layout) << size;
        // The first whole packet starts where the cut one ends: at 88 for 188-byte packets, at 92
        // for 192.
        EXPECT_EQ(layout->first, size - 100);
        // Junk after the first packets: damage early in a recording.
        std::vector<uint8_t> junk = m.file;
        // 37 bytes are no multiple of a packet, so the sync bytes behind the junk leave the grid
        // of the first ten packets.
        junk.insert(junk.begin() + long(size * 10), 37, 0xB8);
        MemoryStream damaged(junk);
        EXPECT_TRUE(TransportStream::Detect(damaged)) << size;
    }
    MemoryStream audio(Layer3Stream(10));
    EXPECT_FALSE(TransportStream::Detect(audio));
    std::vector<uint8_t> few(188 * 2, 0);
    few[0] = few[188] = 0x47;
    MemoryStream two(few);
    EXPECT_FALSE(TransportStream::Detect(two)) << "two sync bytes are not enough";
}

TEST(TransportStream, ListsTheMapsAudioAndServesEachStream) {
    for (size_t size : {size_t(188), size_t(192)}) {
        Muxed m = Mux(size);
        MemoryStream file(m.file);
        std::optional<TransportLayout> layout = TransportStream::Detect(file);
    ASSERT_TRUE(layout);
    TransportStream ts(file, *layout);
        std::vector<StreamEntry> s = ts.Streams();
        ASSERT_EQ(s.size(), 4u);
        struct Want {
            int pid, kind, libraryId;
            const char* name;
            const char* language;
            int program;
        };
        // MPEG audio comes first, across both programs, and the streams that are only listed
        // follow with library id 0. By map order 0x102 would stand before 0x201. The video stream
        // does not appear.
        const Want want[] = {{0x101, kStreamKindMpegAudio, 0x1C0, "MPEG audio", "eng", 1},
                             {0x201, kStreamKindMpegAudio, 0x1C1, "MPEG audio", "deu", 2},
                             {0x102, kStreamKindOther, 0, "AC-3 audio", "", 1},
                             {0x202, kStreamKindOther, 0, "AAC audio", "fra", 2}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(s[i].identifier, want[i].pid) << i;
            EXPECT_EQ(s[i].kind, want[i].kind) << i;
            EXPECT_EQ(s[i].libraryId, want[i].libraryId) << i;
            EXPECT_EQ(s[i].kindName, want[i].name) << i;
            EXPECT_EQ(s[i].language, want[i].language) << i;
            EXPECT_EQ(s[i].program, want[i].program) << i;
        }
        // No Select() has been called yet: the first MPEG audio stream is chosen from the start.
        EXPECT_EQ(ts.Selected(), 0x101);
        EXPECT_EQ(ReadAll(ts.Payload()), m.first);
        ASSERT_TRUE(ts.Select(0x201));
        EXPECT_EQ(ReadAll(ts.Payload()), m.second);
        EXPECT_FALSE(ts.Select(0x102)) << "AC-3 is listed, not decoded";
        // Video is not even listed. Neither refused call may disturb the selection, which the next
        // line checks.
        EXPECT_FALSE(ts.Select(0x1E0));
        EXPECT_EQ(ts.Selected(), 0x201);
        EXPECT_EQ(ts.IdentifierOfLibraryId(0x1C1), 0x201);
        EXPECT_EQ(ts.LibraryIdOf(0x201), 0x1C1);
        EXPECT_FALSE(ts.IdentifierOfLibraryId(0x1C2));
        EXPECT_TRUE(ts.DamageIn(0, UINT64_MAX).empty());
        EXPECT_STREQ(ts.Description(), size == 192 ? "MPEG transport stream (M2TS, 192-byte packets)"
                                                   : "MPEG transport stream");
    }
}

TEST(TransportStream, MapsOffsetsBothWays) {
    Muxed m = Mux(188);
    MemoryStream file(m.file);
    std::optional<TransportLayout> layout = TransportStream::Detect(file);
    ASSERT_TRUE(layout);
    TransportStream ts(file, *layout);
    // A packet carries at most 184 payload bytes, so these 300-byte reads cross packet borders.
    // The last offset leaves one byte to read and checks the short count at the end.
    for (uint64_t offset : {0u, 1u, 49u, 50u, 183u, 1000u, 3000u, uint32_t(m.first.size() - 1)}) {
        uint8_t b[300];
        const size_t got = ts.Payload().ReadAt(offset, b, sizeof b);
        EXPECT_EQ(got, std::min<size_t>(sizeof b, m.first.size() - size_t(offset)));
        EXPECT_TRUE(std::equal(b, b + got, m.first.begin() + long(offset)));
        const uint64_t inFile = ts.ToFileOffset(offset);
        EXPECT_EQ(m.file[inFile], m.first[offset]);
        EXPECT_EQ(ts.FromFileOffset(inFile), offset);
    }
    EXPECT_EQ(*ts.Payload().Size(), m.first.size());
}

TEST(TransportStream, DamageIsReportedAndSurvived) {
    // Six PES packets of 600 bytes, 4 transport packets each; each case
    // damages the fourth PES in its own way. The stream goes on after it,
    // and a fault is reported where it lies.
    enum Damage { kLost, kMarked, kDuplicate, kSyncLost, kDiscontinuity };
    struct Case {
        Damage damage;
        const char* text; // empty: no fault
        size_t bytesLost;
    };
    // A PES of 614 bytes carries 170, 184, 184 and 62 of its payload in its
    // packets; the damage is at its second packet.
    const size_t intact = 3 * 600 + 170, after = 2 * 600 + 62;
    // Two lost packets cost 2 * 184 = 368 bytes and a marked one 184. Junk between packets costs
    // no payload, and a repeat or an announced counter jump is not a fault at all.
    const Case cases[] = {{kLost, "2 transport packets lost on PID 0x101 (continuity counter", 368},
                          {kMarked, "a transport packet of PID 0x101 marked as damaged", 184},
                          {kDuplicate, "", 0},
                          {kSyncLost, "transport stream sync lost: 37 bytes skipped", 0},
                          {kDiscontinuity, "", 0}};
    for (const Case& c : cases) {
        TsWriter w;
        w.Association({{1, 0x100}});
        w.Map(0x100, 1, {{0x03, 0x101, {}}});
        std::vector<uint8_t> expected;
        size_t damaged = 0; // the packet of the fourth PES that is damaged
        for (int i = 0; i < 6; ++i) {
            std::vector<uint8_t> a = Audio(600, uint8_t(i * 7));
            if (i == 3) {
                // Taken before Pes() adds its packets: size() is the index of the coming first
                // packet, so one more is the second.
                damaged = w.packets.size() + 1;
                if (c.damage == kDiscontinuity) w.Discontinuity(0x101, 5);
            }
            // At 182 bytes each packet keeps the two bytes of adaptation field that the
            // discontinuity flag needs.
            w.Pes(0x101, 0xC0, a, c.damage == kDiscontinuity ? 182 : 184);
            Append(&expected, a);
        }
        auto at = w.packets.begin() + long(damaged);
        switch (c.damage) {
        case kLost:
            // Removes the second and third packets of the PES; its last one, with 62 bytes, stays
            // and reveals the gap by its counter.
            w.packets.erase(at, at + 2);
            break;
        // The top bit of the second byte is the transport error indicator. Sync byte and counter
        // stay correct, so only this packet's payload is dropped.
        case kMarked:
            (*at)[1] |= 0x80;
            break;
        case kDuplicate: {
            // The copy has the same counter as its original, which marks it as a permitted repeat;
            // its payload must not be delivered twice.
            const std::vector<uint8_t> again = *at;
            w.packets.insert(at, again);
            break;
        }
        case kSyncLost:
            // The junk follows the second packet, which stays whole, and 0x47 ^ 0xFF cannot pass
            // for a sync byte.
            at->insert(at->end(), 37, 0x47 ^ 0xFF);
            break;
        case kDiscontinuity:
            break;
        }
        MemoryStream file(w.File());
        std::optional<TransportLayout> layout = TransportStream::Detect(file);
    ASSERT_TRUE(layout);
    TransportStream ts(file, *layout);
        const std::vector<uint8_t> got = ReadAll(ts.Payload());
        const std::vector<ContainerDamage> damage = ts.DamageIn(0, UINT64_MAX);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(got.size(), expected.size() - c.bytesLost);
        // Whole before the fault and after it.
        ASSERT_GE(got.size(), intact + after);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + intact, expected.begin()));
        EXPECT_TRUE(std::equal(got.end() - after, got.end(), expected.end() - after));
        if (!*c.text) {
            EXPECT_TRUE(damage.empty()) << damage.front().text;
            EXPECT_EQ(got, expected);
            continue;
        }
        ASSERT_EQ(damage.size(), 1u);
        EXPECT_NE(damage[0].text.find(c.text), std::string::npos) << damage[0].text;
        // Sync is found lost at the packet after the junk.
        EXPECT_EQ(damage[0].streamOffset, intact + (c.damage == kSyncLost ? 184 : 0));
        // The range includes its start and excludes its end: a fault at the end offset is left
        // out, and a range of one byte at the fault finds it.
        EXPECT_TRUE(ts.DamageIn(0, damage[0].streamOffset).empty());
        EXPECT_EQ(ts.DamageIn(damage[0].streamOffset, damage[0].streamOffset + 1).size(), 1u);
    }
}

TEST(TransportStream, PesHeaderAcrossPacketsAndPrivateDataByStreamId) {
    // A camcorder-style map (private data, no descriptor) whose PES carry an
    // MPEG audio stream id; one PES header split over two packets.
    TsWriter w(192);
    w.Association({{1, 0x100}});
    w.Map(0x100, 1, {{0x1B, 0x1011, {}}, {0x06, 0x1100, {}}, {0x06, 0x1200, {}}});
    std::vector<uint8_t> expected;
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> a = Audio(300, uint8_t(i));
        // The PES header has 14 bytes, so pieces of 7 spread it over two packets and the payload
        // begins in the third.
        w.Pes(0x1100, 0xC0, a, i == 1 ? 7 : 184); // 7: the header ends in the third packet
        Append(&expected, a);
        w.Pes(0x1200, 0xBD, Audio(50, 1)); // subtitles
    }
    MemoryStream file(w.File());
    std::optional<TransportLayout> layout = TransportStream::Detect(file);
    ASSERT_TRUE(layout);
    TransportStream ts(file, *layout);
    std::vector<StreamEntry> s = ts.Streams();
    // Both 0x06 entries look alike in the map; only the stream id in their PES packets tells the
    // audio (0xC0) from the private stream (0xBD).
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].identifier, 0x1100);
    EXPECT_EQ(ReadAll(ts.Payload()), expected);
}

TEST(TransportStream, PipeAndCutEnd) {
    // Cut 100 bytes before the end of the first stream's last packet.
    Muxed m = Mux(188);
    // Becomes the file offset of the last packet on PID 0x101, found by the 13-bit PID in its
    // second and third bytes.
    size_t last = 0;
    for (size_t at = 0; at < m.file.size(); at += 188)
        if ((m.file[at + 1] & 0x1F) << 8 == 0x100 && m.file[at + 2] == 0x01) last = at;
    // Stuffing stands before the payload, so the cut takes payload only. The last packet holds 131
    // bytes of it, of which 31 remain and must still be delivered although the PES declared more.
    std::vector<uint8_t> cut(m.file.begin(), m.file.begin() + long(last + 188 - 100));
    MemoryStream pipe(cut, true);
    std::optional<TransportLayout> layout = TransportStream::Detect(pipe);
    ASSERT_TRUE(layout);
    TransportStream ts(pipe, *layout);
    std::vector<uint8_t> got = ReadAll(ts.Payload());
    EXPECT_EQ(got, std::vector<uint8_t>(m.first.begin(), m.first.end() - 100));
    EXPECT_TRUE(ts.Payload().Size());
}

TEST(TransportStream, WithoutTablesAudioIsFoundByStreamId) {
    // A recording cut before its first tables: MPEG audio PES on two PIDs,
    // listed by PID.
    TsWriter w;
    std::vector<uint8_t> a, b;
    for (int i = 0; i < 5; ++i) {
        w.Pes(0x1E0, 0xE0, Audio(500, 1), 184, false);
        Append(&a, Audio(200, uint8_t(i)));
        w.Pes(0x44, 0xC0, Audio(200, uint8_t(i)));
        Append(&b, Audio(100, uint8_t(i + 9)));
        w.Pes(0x33, 0xC1, Audio(100, uint8_t(i + 9)));
    }
    MemoryStream file(w.File());
    std::optional<TransportLayout> layout = TransportStream::Detect(file);
    ASSERT_TRUE(layout);
    TransportStream ts(file, *layout);
    std::vector<StreamEntry> s = ts.Streams();
    ASSERT_EQ(s.size(), 2u);
    // Sorted by PID: 0x33 comes first although 0x44 appears earlier in the file.
    EXPECT_EQ(s[0].identifier, 0x33);
    EXPECT_EQ(s[1].identifier, 0x44);
    // This stream carries stream id 0xC0 and still gets 0x1C1: the library id follows the place in
    // the list, not the stream id.
    EXPECT_EQ(s[1].libraryId, 0x1C1);
    EXPECT_EQ(ReadAll(ts.Payload()), b);
    ASSERT_TRUE(ts.Select(0x44));
    EXPECT_EQ(ReadAll(ts.Payload()), a);
}

} // namespace
} // namespace zavhost
