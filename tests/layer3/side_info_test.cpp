// SPDX-License-Identifier: BSD-2-Clause
// Side information field order, the early stop, scale factors (scfsi, the
// lower-rate lengths and intensity marking) and the bit reservoir.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/layer3/side_info.h"
#include "tests/layer3/layer3_test_util.h"
#include "tests/support/fake_source.h"
#include "tests/support/masked_bits.h"

namespace {

// Field values of one granule-channel as written by the tests.
struct GcFields {
    // The switching flag decides which fields PutGc writes: block type, mixed flag, two tables and
    // the subblock gains when it is set, otherwise three tables and the two region counts.
    int part23 = 0, bigValues = 0, globalGain = 0, compress = 0, switching = 0;
    int blockType = 0, mixed = 0, table[3] = {0, 0, 0}, subblock[3] = {0, 0, 0};
    int region0 = 0, region1 = 0, preflag = 0, scale = 0, count1 = 0;
};

// Both branches on the switching flag take 22 bits, so a granule-channel has a fixed size: 59 bits
// in MPEG-1, and 63 at the lower rates, where compress is five bits wider and preflag is absent.
void PutGc(BitWriter& w, const GcFields& f, bool lsf) {
    w.Put(f.part23, 12);
    w.Put(f.bigValues, 9);
    w.Put(f.globalGain, 8);
    w.Put(f.compress, lsf ? 9 : 4);
    w.Put(f.switching, 1);
    if (f.switching) {
        w.Put(f.blockType, 2);
        w.Put(f.mixed, 1);
        w.Put(f.table[0], 5);
        w.Put(f.table[1], 5);
        for (int i = 0; i < 3; i++) w.Put(f.subblock[i], 3);
    } else {
        for (int i = 0; i < 3; i++) w.Put(f.table[i], 5);
        w.Put(f.region0, 4);
        w.Put(f.region1, 3);
    }
    if (!lsf) w.Put(f.preflag, 1);
    w.Put(f.scale, 1);
    w.Put(f.count1, 1);
}

// Neighbouring seeds give different lengths, gains and tables, so values stored under the wrong
// index show up. The masks keep narrow fields within their widths; the seed may not exceed 18,
// since table[2] is 13 + seed in five bits.
GcFields Sample(int seed) {
    GcFields f;
    f.part23 = 1000 + seed;
    f.bigValues = 100 + seed;
    f.globalGain = 150 + seed;
    f.compress = (5 + seed) & 15;
    f.table[0] = 1 + seed;
    f.table[1] = 7 + seed;
    f.table[2] = 13 + seed;
    f.region0 = (3 + seed) & 15;
    f.region1 = (2 + seed) & 7;
    f.preflag = seed & 1;
    f.scale = (seed >> 1) & 1;
    f.count1 = 1;
    return f;
}

// The index gc is 2 x granule + channel. Only what PutGc wrote is compared: with window switching
// the third table and the region counts are not in the stream, and at the lower rates preflag is
// not.
void ExpectGc(const Layer3SideInfo& si, int gc, const GcFields& f, bool lsf) {
    EXPECT_EQ(si.part23Length[gc], f.part23) << gc;
    EXPECT_EQ(si.bigValues[gc], f.bigValues) << gc;
    EXPECT_EQ(si.globalGain[gc], f.globalGain) << gc;
    EXPECT_EQ(si.scalefacCompress[gc], f.compress) << gc;
    EXPECT_EQ(si.windowSwitchingFlag[gc], f.switching) << gc;
    EXPECT_EQ(si.blockType[gc], f.blockType) << gc;
    EXPECT_EQ(si.tableSelect[gc][0], f.table[0]) << gc;
    EXPECT_EQ(si.tableSelect[gc][1], f.table[1]) << gc;
    if (!f.switching) {
        EXPECT_EQ(si.tableSelect[gc][2], f.table[2]) << gc;
        EXPECT_EQ(si.region0Count[gc], f.region0) << gc;
        EXPECT_EQ(si.region1Count[gc], f.region1) << gc;
    } else {
        EXPECT_EQ(si.mixedBlockFlag[gc], f.mixed) << gc;
        for (int i = 0; i < 3; i++) EXPECT_EQ(si.subblockGain[gc][i], f.subblock[i]) << gc;
    }
    if (!lsf) {
        EXPECT_EQ(si.preflag[gc], f.preflag) << gc;
    }
    EXPECT_EQ(si.scalefacScale[gc], f.scale) << gc;
    EXPECT_EQ(si.count1TableSelect[gc], f.count1) << gc;
}

TEST(SideInfo, Mpeg1SingleChannelIs136Bits) {
    Layer3TestFrame s;
    s.SetHeader(1, 0, 3);
    BitWriter w;
    w.Put(300, 9);    // main_data_begin
    w.Put(21, 5);     // private bits
    w.Put(0b1010, 4); // scfsi
    GcFields g0 = Sample(0), g1 = Sample(1);
    PutGc(w, g0, false);
    PutGc(w, g1, false);
    // 9 + 5 + 4 bits of common fields and two granules of 59 bits.
    EXPECT_EQ(w.BitCount(), 136u);
    LoadBits(s->bitReader, w);
    int32_t length = ReadSideInfo(s.context());
    EXPECT_EQ(BitPosition(s->bitReader), 136);
    const Layer3SideInfo& si = s->sideInfo;
    EXPECT_EQ(si.mainDataBegin, 300);
    EXPECT_EQ(s->input->history->mainDataBegin[0], 300);
    EXPECT_EQ(si.privateBits, 21);
    // The first bit read belongs to band group 0, so 1010 shares groups 0 and 2.
    EXPECT_EQ(si.scfsi[0][0], 1);
    EXPECT_EQ(si.scfsi[0][1], 0);
    EXPECT_EQ(si.scfsi[0][2], 1);
    EXPECT_EQ(si.scfsi[0][3], 0);
    ExpectGc(si, 0, g0, false);
    // Granule 1 of a single channel is stored at index 2; index 1 stays reserved for a second
    // channel.
    ExpectGc(si, 2, g1, false);
    // The returned length is in bytes, rounded up over both granules: 1000 + 1001 bits give 251.
    EXPECT_EQ(length, (g0.part23 + g1.part23 + 7) / 8);
}

TEST(SideInfo, Mpeg1TwoChannelsIs256Bits) {
    Layer3TestFrame s;
    s.SetHeader(1, 0, 0);
    BitWriter w;
    w.Put(511, 9);
    w.Put(5, 3);
    w.Put(0b0011, 4);
    w.Put(0b1100, 4);
    // Stream order is both channels of granule 0, then both of granule 1, which matches the index
    // gc. Entries 1 and 3 switch windows, so each granule mixes the two field layouts.
    GcFields f[4] = {Sample(0), Sample(1), Sample(2), Sample(3)};
    f[1].switching = 1;
    f[1].blockType = 2;
    f[1].mixed = 0;
    f[1].subblock[0] = 7;
    f[1].subblock[2] = 3;
    f[3].switching = 1;
    f[3].blockType = 3;
    f[3].mixed = 1;
    for (const GcFields& g : f) PutGc(w, g, false);
    EXPECT_EQ(w.BitCount(), 256u);
    LoadBits(s->bitReader, w);
    int32_t length = ReadSideInfo(s.context());
    EXPECT_EQ(BitPosition(s->bitReader), 256);
    const Layer3SideInfo& si = s->sideInfo;
    // Channel 1 has its own four bits, 1100, read after channel 0's 0011; the two checks would
    // fail if the channels or the bit order were swapped.
    EXPECT_EQ(si.scfsi[1][0], 1);
    EXPECT_EQ(si.scfsi[0][3], 1);
    for (int gc = 0; gc < 4; gc++) ExpectGc(si, gc, f[gc], false);
    // Window switching: short not mixed 8 and 12, any other 7 and 13.
    EXPECT_EQ(si.region0Count[1], 8);
    // These counts are not in the stream when windows switch; the reader has to fill them in from
    // the block type and mixed flag.
    EXPECT_EQ(si.region1Count[1], 12);
    EXPECT_EQ(si.region0Count[3], 7);
    EXPECT_EQ(si.region1Count[3], 13);
    EXPECT_EQ(length, (f[0].part23 + f[1].part23 + f[2].part23 + f[3].part23 + 7) / 8);
}

TEST(SideInfo, LowerRatesSizes) {
    for (int mode : {3, 1}) {
        Layer3TestFrame s;
        s.SetHeader(0, 1, mode);
        const int channels = mode == 3 ? 1 : 2;
        BitWriter w;
        w.Put(200, 8);
        w.Put(channels == 1 ? 1 : 3, channels == 1 ? 1 : 2);
        GcFields f[2] = {Sample(4), Sample(5)};
        // Sample keeps compress within four bits; these values need the ninth bit of the
        // lower-rate field.
        f[0].compress = 359;
        f[1].compress = 511;
        // The lower rates have a single granule, so the channel number is also the index gc.
        for (int c = 0; c < channels; c++) PutGc(w, f[c], true);
        EXPECT_EQ(w.BitCount(), channels == 1 ? 72u : 136u);
        LoadBits(s->bitReader, w);
        int32_t length = ReadSideInfoLsf(s.context());
        EXPECT_EQ(BitPosition(s->bitReader), int32_t(w.BitCount()));
        EXPECT_EQ(s->sideInfo.mainDataBegin, 200);
        for (int c = 0; c < channels; c++) ExpectGc(s->sideInfo, c, f[c], true);
        EXPECT_EQ(length,
                  channels == 1 ? (f[0].part23 + 7) / 8 : (f[0].part23 + f[1].part23 + 7) / 8);
    }
}

// Window switching with block type 0: reading stops after the subblock gains,
// and the rest keeps the previous frame's values.
TEST(SideInfo, EarlyStopKeepsThePreviousFrame) {
    // Both frames go through the same records, because the test is about what the second read
    // leaves from the first.
    Layer3TestFrame s;
    s.SetHeader(1, 0, 0);
    GcFields before[4] = {Sample(6), Sample(7), Sample(8), Sample(9)};
    {
        BitWriter w;
        w.Put(0, 9);
        w.Put(0, 3);
        w.Put(0, 8);
        for (const GcFields& g : before) PutGc(w, g, false);
        LoadBits(s->bitReader, w);
        ReadSideInfo(s.context());
    }
    GcFields stop = Sample(10);
    stop.switching = 1;
    stop.blockType = 0;
    stop.subblock[1] = 5;
    BitWriter w;
    w.Put(0, 9);
    w.Put(0, 3);
    w.Put(0, 8);
    PutGc(w, Sample(11), false);                      // gc 0
    PutGc(w, stop, false);                            // gc 1 stops the reading
    // The bits up to the stop are 20 of common fields, 59 for gc 0 and 56 for gc 1, which makes
    // 135 of the 138 written so far.
    const int32_t stopAt = int32_t(w.BitCount()) - 3; // preflag, scale, count1 unread
    PutGc(w, Sample(12), false);                      // never read
    LoadBits(s->bitReader, w);
    int32_t length = ReadSideInfo(s.context());
    const Layer3SideInfo& si = s->sideInfo;
    EXPECT_EQ(BitPosition(s->bitReader), stopAt);
    ExpectGc(si, 0, Sample(11), false);
    EXPECT_EQ(si.windowSwitchingFlag[1], 1);
    EXPECT_EQ(si.blockType[1], 0);
    EXPECT_EQ(si.subblockGain[1][1], 5);
    // Sample(7) left region counts 10 and 1 here, which differ from the 8 and 12 or 7 and 13 that
    // a completed window-switching read would set.
    EXPECT_EQ(si.region0Count[1], before[1].region0);
    EXPECT_EQ(si.region1Count[1], before[1].region1);
    EXPECT_EQ(si.preflag[1], before[1].preflag);
    EXPECT_EQ(si.scalefacScale[1], before[1].scale);
    ExpectGc(si, 2, before[2], false);
    ExpectGc(si, 3, before[3], false);
    // The length still sums all four entries, including the two kept from the previous frame: 1011
    // + 1010 + 1008 + 1009 bits round up to 505 bytes.
    EXPECT_EQ(length,
              (Sample(11).part23 + stop.part23 + before[2].part23 + before[3].part23 + 7) / 8);
}

TEST(ScaleFactors, Mpeg1LongWithScfsi) {
    Layer3TestFrame s;
    s.SetHeader(1, 0, 3);
    Layer3SideInfo& si = s->sideInfo;
    // Index 2 is granule 1 of channel 0, while scfsi is indexed by channel and band group.
    si.scalefacCompress[0] = si.scalefacCompress[2] = 15; // slen 4 and 3
    si.scfsi[0][2] = 1;                                   // bands 11..15 shared
    // The two patterns differ in every band, so a value taken from the wrong granule is noticed.
    // Each written value fits its width; second gives 9 for band 11, too wide for three bits, but
    // shared bands are not written.
    auto first = [](int b) { return b < 11 ? b : (b - 11) % 8; };
    auto second = [](int b) { return b < 11 ? 15 - b : 20 - b; };
    BitWriter w;
    for (int b = 0; b < 21; b++) w.Put(first(b), b < 11 ? 4 : 3); // granule 0
    const size_t granule0 = w.BitCount();
    EXPECT_EQ(granule0, 11u * 4 + 10 * 3);
    for (int b = 0; b < 21; b++)
        if (b < 11 || b > 15) w.Put(second(b), b < 11 ? 4 : 3);
    LoadBits(s->bitReader, w);
    // Neither pattern contains -9, so an entry the reader skips is visible, as are the two entries
    // after band 20, which must become 0.
    for (int e = 0; e < 64; e++) si.scalefactors[0][e] = si.scalefactors[2][e] = -9;
    ReadScaleFactors(s.context(), 0, 0);
    EXPECT_EQ(BitPosition(s->bitReader), int32_t(granule0));
    ReadScaleFactors(s.context(), 1, 0);
    // Granule 1 reads only its unshared groups: six and five bands of four bits and five bands of
    // three bits, 59 in all.
    EXPECT_EQ(BitPosition(s->bitReader), int32_t(granule0 + 6 * 4 + 5 * 4 + 5 * 3));
    for (int b = 0; b < 21; b++) {
        EXPECT_EQ(si.scalefactors[0][b], first(b)) << b;
        // Shared bands must hold granule 0's values, though granule 1 has no bits for them.
        EXPECT_EQ(si.scalefactors[2][b], b >= 11 && b <= 15 ? first(b) : second(b)) << b;
    }
    for (int gc : {0, 2}) {
        EXPECT_EQ(si.scalefactors[gc][21], 0);
        EXPECT_EQ(si.scalefactors[gc][22], 0);
    }
}

TEST(ScaleFactors, Mpeg1ShortAndMixedLayouts) {
    for (int mixed = 0; mixed < 2; mixed++) {
        Layer3TestFrame s;
        s.SetHeader(1, 0, 3);
        Layer3SideInfo& si = s->sideInfo;
        si.windowSwitchingFlag[0] = 1;
        si.blockType[0] = 2;
        si.mixedBlockFlag[0] = mixed;
        si.scalefacCompress[0] = 10;       // slen 2 and 3
        // A short block has three windows for each of bands 0..5, 18 values of the first length. A
        // mixed block has 8 long bands and short bands 3..5, 8 + 9 = 17. Both then have 18 values
        // of the second length.
        const int first = mixed ? 17 : 18; // values of slen1
        const int total = mixed ? 35 : 36;
        BitWriter w;
        for (int i = 0; i < total; i++) w.Put(i % 4, i < first ? 2 : 3);
        LoadBits(s->bitReader, w);
        for (int e = 0; e < 64; e++) si.scalefactors[0][e] = 9;
        ReadScaleFactors(s.context(), 0, 0);
        EXPECT_EQ(BitPosition(s->bitReader), first * 2 + (total - first) * 3);
        for (int i = 0; i < total; i++) EXPECT_EQ(si.scalefactors[0][i], i % 4) << i;
        // The three entries after the last value must be overwritten with 0, one for each window
        // of the top short band, which has no scale factor in the stream.
        for (int i = total; i < total + 3; i++) EXPECT_EQ(si.scalefactors[0][i], 0) << i;
    }
}

// Lower rates, intensity-stereo right channel, scalefac_compress 359: h = 179
// gives lengths 4, 5, 5, 0 from row 3; the largest value of each field is
// stored negated.
TEST(ScaleFactors, LowerRateIntensityExample) {
    Layer3TestFrame s;
    s.SetHeader(0, 0, 1, 1);
    Layer3SideInfo& si = s->sideInfo;
    si.scalefacCompress[1] = 359;
    // Set beforehand to check that reading intensity positions clears it.
    si.preflag[1] = 1;
    BitWriter w;
    // h is 359 >> 1 = 179, which splits as 4 x 36 + 5 x 6 + 5. The fourth length, 0, has no bands
    // here: the 21 values form three groups of seven.
    const int lengths[3] = {4, 5, 5};
    int expected[21];
    for (int i = 0; i < 21; i++) {
        int group = i / 7;
        // The fourth value of each group is the field's maximum, 15 or 31, and is expected back as
        // -15 or -31. The requantisation tests use such negative entries as positions that are not
        // usable. The other values, at most 21, stay below their group's maximum.
        int value = (i % 7 == 3) ? (1 << lengths[group]) - 1 : i + 1;
        w.Put(value, lengths[group]);
        expected[i] = (i % 7 == 3) ? -value : value;
    }
    LoadBits(s->bitReader, w);
    ReadScaleFactorsLsf(s.context(), 1);
    EXPECT_EQ(BitPosition(s->bitReader), 7 * 4 + 7 * 5 + 7 * 5);
    for (int i = 0; i < 21; i++) EXPECT_EQ(si.scalefactors[1][i], expected[i]) << i;
    EXPECT_EQ(si.scalefactors[1][21], 0);
    EXPECT_EQ(si.preflag[1], 0);
}

TEST(ScaleFactors, LowerRateIntensityTopCodeReadsNothing) {
    // Both codes give h = 255, since the lowest bit is shifted out.
    for (int sfc : {510, 511}) {
        Layer3TestFrame s;
        s.SetHeader(0, 0, 1, 3);
        Layer3SideInfo& si = s->sideInfo;
        si.scalefacCompress[1] = sfc;
        for (int e = 0; e < 64; e++) si.scalefactors[1][e] = 5;
        // All ones in the reader and fives in the entries: a value read by mistake would be
        // nonzero, and an entry left alone would keep its 5.
        LoadBits(s->bitReader, std::vector<uint8_t>(16, 0xFF));
        ReadScaleFactorsLsf(s.context(), 1);
        EXPECT_EQ(BitPosition(s->bitReader), 0);
        for (int i = 0; i < 23; i++) EXPECT_EQ(si.scalefactors[1][i], 0) << i;
    }
}

TEST(ScaleFactors, LowerRateLengthsAndPreflag) {
    const struct {
        int sfc, kind; // kind: 0 long, 1 short, 2 mixed
        // Below 400 the lengths come from the parts of the code: 359 >> 4 = 22 gives 22 / 5 = 4
        // and 22 % 5 = 2, and the low four bits, 7, give 1 and 3.
        int slen[4];
        // The counts add up to 21 for long blocks, 36 for short ones, and 33 for mixed ones: 6
        // long bands and 9 short bands of three windows.
        int counts[4];
        // Side information at these rates has no preflag bit; the codes from 500 up imply it.
        int preflag;
    } cases[] = {
        {359, 0, {4, 2, 1, 3}, {6, 5, 5, 5}, 0},   {359, 1, {4, 2, 1, 3}, {9, 9, 9, 9}, 0},
        {455, 0, {2, 3, 3, 0}, {6, 5, 7, 3}, 0},   {455, 2, {2, 3, 3, 0}, {6, 9, 12, 6}, 0},
        {511, 0, {3, 2, 0, 0}, {11, 10, 0, 0}, 1}, {500, 1, {0, 0, 0, 0}, {18, 18, 0, 0}, 1},
    };
    for (auto c : cases) {
        Layer3TestFrame s;
        s.SetHeader(0, 0, 0, 1); // stereo, not joint: no intensity positions
        Layer3SideInfo& si = s->sideInfo;
        si.scalefacCompress[1] = c.sfc;
        si.windowSwitchingFlag[1] = c.kind != 0;
        si.blockType[1] = c.kind ? 2 : 0;
        si.mixedBlockFlag[1] = c.kind == 2;
        BitWriter w;
        int bits = 0;
        // Each field is written with all bits set, so a wrong length changes both the value and
        // the end position. A group of length 0 writes nothing.
        for (int k = 0; k < 4; k++)
            for (int i = 0; i < c.counts[k]; i++, bits += c.slen[k])
                if (c.slen[k]) w.Put(uint32_t((1 << c.slen[k]) - 1), c.slen[k]);
        // Gives the reader a payload even for code 500, whose scale factors take no bits.
        w.Put(0, 8);
        LoadBits(s->bitReader, w);
        ReadScaleFactorsLsf(s.context(), 1);
        EXPECT_EQ(BitPosition(s->bitReader), bits) << c.sfc;
        // Entries are stored consecutively across the groups. For a group of length 0 the expected
        // value works out as (1 << 0) - 1 = 0, so its entries must still be 0.
        int n = 0;
        for (int k = 0; k < 4; k++)
            for (int i = 0; i < c.counts[k]; i++, n++)
                EXPECT_EQ(si.scalefactors[1][n], (1 << c.slen[k]) - 1) << c.sfc << " " << n;
        EXPECT_EQ(si.preflag[1], c.preflag) << c.sfc;
    }
}

// The reservoir. Frames are laid out in the input window as header and side
// information (0xEE bytes) followed by main data (a running count).
class Reservoir : public testing::Test {
  protected:
    // Four header bytes and the 32 bytes of side information of a two-channel MPEG-1 frame.
    static constexpr int kBefore = 36; // header and side information

    void Fresh() {
        ts.reset(new Layer3TestFrame);
        source.reset(new FakeSource);
    }
    Layer3Records* records() { return &ts->records(); }
    // Frames at the given offsets; main data bytes numbered 1, 2, 3, ...
    void Layout(const std::vector<int>& offsets, int end) {
        // The numbering skips header and side information, so a correctly joined reservoir reads
        // as one unbroken count. It wraps after 255, which is why the longer tests compare through
        // uint8_t.
        bytes.assign(size_t(end), 0);
        int counter = 1;
        for (size_t f = 0; f < offsets.size(); f++) {
            int stop = f + 1 < offsets.size() ? offsets[f + 1] : end;
            for (int i = offsets[f]; i < stop; i++)
                bytes[size_t(i)] = i < offsets[f] + kBefore ? 0xEE : uint8_t(counter++);
        }
        // Entries are pushed in stream order, so the last offset is the newest entry and the frame
        // whose main data is assembled.
        for (int o : offsets) PushHistoryEntry(records()->input, o, kBefore);
        current = offsets.back();
    }
    // Puts bytes[0..windowBytes) in the window and the rest behind the source.
    void Deliver(size_t windowBytes) {
        // Needs Layout first, for the bytes and the current offset. The cursor is put just after
        // the current frame's side information, where a stage that has read it would leave it.
        InputBuffer* in = records()->input;
        std::memcpy(in->windowStart, bytes.data(), windowBytes);
        in->windowEnd = in->windowStart + windowBytes;
        in->cursor = in->windowStart + current + kBefore;
        source->data.assign(bytes.begin() + long(windowBytes), bytes.end());
        in->source = source->table();
    }
    // Returns the assembled bytes as the decoder would see them, by reading through the bit reader
    // and not by looking into its buffer.
    std::vector<uint8_t> MainData(int length) {
        AssembleMainData(ts->context(), length);
        std::vector<uint8_t> out;
        BitReader* r = records()->bitReader;
        for (int i = 0; i < length; i++) out.push_back(uint8_t(GetBitsMasked(r, 8)));
        return out;
    }
    std::unique_ptr<Layer3TestFrame> ts{new Layer3TestFrame};
    std::unique_ptr<FakeSource> source{new FakeSource};
    std::vector<uint8_t> bytes;
    int current = 0;
};

TEST_F(Reservoir, NoReservoir) {
    Layout({0, 100, 200}, 400);
    SetMainDataBegin(records()->input, 0);
    Deliver(400);
    std::vector<uint8_t> data = MainData(50);
    // Frame 2's own main data is numbered from 64 + 64 + 1.
    for (int i = 0; i < 50; i++) EXPECT_EQ(data[size_t(i)], 129 + i) << i;
    // With an empty reservoir all 50 bytes come from the input, so the cursor moves by the full
    // length.
    EXPECT_EQ(InputOffset(records()->input), 200 + kBefore + 50);
    EXPECT_EQ(records()->bitReader->end - records()->bitReader->begin, 13); // ceil(50 / 4) words
}

TEST_F(Reservoir, SpansTwoEarlierFrames) {
    Layout({0, 100, 200}, 400);
    SetMainDataBegin(records()->input, 120); // 64 bytes of frame 1, 56 of frame 0
    Deliver(400);
    // The reservoir supplies 120 bytes, numbers 9 to 128, and the current frame the other 30, 129
    // to 158.
    std::vector<uint8_t> data = MainData(150);
    // Main data bytes from 129 - 120 = 9 on, without the 0xEE bytes between.
    for (int i = 0; i < 150; i++) EXPECT_EQ(data[size_t(i)], 9 + i) << i;
}

TEST_F(Reservoir, LongerThanTheFramesMainData) {
    Layout({0, 100, 200}, 400);
    SetMainDataBegin(records()->input, 100);
    Deliver(400);
    // Numbers 29 to 88: 36 bytes from frame 0 and 24 from frame 1. The remaining 40 bytes of the
    // reservoir are not asked for.
    std::vector<uint8_t> data = MainData(60); // all of it in the reservoir
    for (int i = 0; i < 60; i++) EXPECT_EQ(data[size_t(i)], 29 + i) << i;
}

TEST_F(Reservoir, CrossingTheInputWindowGivesTheSameBytes) {
    Layout({0, 100, 200}, 600);
    SetMainDataBegin(records()->input, 120);
    Deliver(600);
    std::vector<uint8_t> whole = MainData(300);

    Fresh(); // the same layout, the window ending inside the frame's main data
    Layout({0, 100, 200}, 600);
    SetMainDataBegin(records()->input, 120);
    // The frame's own main data starts at offset 236, so the window holds 64 of the 180 bytes
    // needed after the reservoir; the other 116 must come through the source, in one read.
    Deliver(300);
    std::vector<uint8_t> split = MainData(300);
    EXPECT_EQ(source->calls.read, 1);
    EXPECT_EQ(split, whole);
    for (int i = 0; i < 300; i++) EXPECT_EQ(whole[size_t(i)], uint8_t(9 + i)) << i;
}

// At the low rates the smallest frames carry a few bytes of main data each,
// so a reservoir of 255 bytes reaches back over many frames.
TEST_F(Reservoir, ReachesBackOverTwentyNineSmallFrames) {
    std::vector<int> offsets;
    for (int f = 0; f < 31; f++) offsets.push_back(45 * f); // 9 bytes of main data each
    Layout(offsets, 31 * 45 + 40);
    // 255 bytes are 28 whole frames of 9 bytes and the last 3 of frame 1, so the data starts at
    // number 271 - 255 = 16. Five bytes of the current frame follow.
    SetMainDataBegin(records()->input, 255);
    Deliver(bytes.size());
    // The current frame's own bytes are numbered from 9 x 30 + 1 = 271.
    std::vector<uint8_t> data = MainData(260);
    ASSERT_EQ(data.size(), 260u);
    for (int i = 0; i < 260; i++) EXPECT_EQ(data[size_t(i)], uint8_t(16 + i)) << i;
}

// A reservoir can continue in the bytes before the first frame found (the
// end of a frame cut by the stream's beginning or by a jump), but not before
// the first byte delivered: the frame then has no main data.
TEST_F(Reservoir, BeforeTheFirstByteDeliveredIsUnavailable) {
    Layout({40, 140, 240}, 400);
    // Recognisable values in place of the zeros Layout leaves before the first frame. They must be
    // set before Deliver copies the bytes to the window.
    for (int i = 0; i < 40; i++) bytes[size_t(i)] = uint8_t(0xA0 + i % 16);
    Deliver(400);
    // 64 + 64 bytes of frames 1 and 0, and the last 20 bytes before frame 0.
    SetMainDataBegin(records()->input, 148);
    std::vector<uint8_t> data = MainData(150);
    for (int i = 0; i < 20; i++) EXPECT_EQ(data[size_t(i)], uint8_t(0xA0 + (20 + i) % 16)) << i;
    for (int i = 20; i < 150; i++) EXPECT_EQ(data[size_t(i)], uint8_t(i - 19)) << i;

    SetMainDataBegin(records()->input, 169); // one byte before the stream's first
    // The first assembly moved the cursor over the two bytes it took from the current frame, so it
    // is put back before the second attempt.
    records()->input->cursor = records()->input->windowStart + current + kBefore;
    // 128 bytes of earlier main data and 40 bytes before frame 0 make 168 the furthest reach in
    // this layout.
    EXPECT_EQ(AssembleMainData(ts->context(), 150), kMainDataUnavailable);
}

// Damaged histories never take the copies outside the reader's buffer or the
// store.
TEST_F(Reservoir, DamagedHistoryStaysInBounds) {
    // Offsets by history index, 0 being the current frame. The rows hold equal offsets, offsets
    // that jump back and forth, and offsets that grow where earlier frames should have smaller
    // ones; some are negative.
    const int32_t offsets[][10] = {
        {10, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {30000, -2048, 30000, -2048, 5, 0, 30000, 0, -2048, 100},
        {-2048, 30000, 30000, 30000, 30000, 30000, 30000, 30000, 30000, 30000},
    };
    for (auto& o : offsets) {
        Fresh();
        bytes.assign(32768, 0x55);
        current = 0;
        Deliver(32768);
        // Replaces the empty remainder left by Deliver, so that input is available however much
        // the assembly asks for.
        source->data.assign(65536, 0x66);
        for (int i = 0; i < 10; i++) {
            // Written straight into the history, since these values do not describe a layout that
            // Layout could produce.
            records()->input->history->offset[i] = o[i];
            records()->input->history->bytesBeforeMainData[i] = i * 7;
        }
        // The largest value of the nine-bit field, so the walk goes as far back through the
        // entries as it can be asked to.
        records()->input->history->mainDataBegin[0] = 511;
        // The result is ignored, as either outcome is acceptable for such a history; the checks
        // concern only where the cursor ends up.
        AssembleMainData(ts->context(), 2048);
        EXPECT_GE(records()->input->cursor, records()->input->store);
        EXPECT_LE(records()->input->cursor, records()->input->windowEnd);
    }
}

} // namespace
