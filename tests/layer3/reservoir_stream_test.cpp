// SPDX-License-Identifier: BSD-2-Clause
// Whole streams whose bit reservoir reaches back as far as the format lets
// it: 511 bytes in MPEG-1, 255 at the low rates, where the smallest frames
// (8 kbit/s at 24 kHz) carry 11 bytes of main data each, so that a frame's
// main data begins more than twenty frames before it. Each stream is written
// twice from the same main data: once in large frames that carry their own
// main data (main_data_begin 0) and once packed into small frames through the
// reservoir; the two must decode to the same PCM. Cut after its start, the
// packed stream decodes the frames whose reservoir lies before the cut as
// silence, and then as the whole stream does.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/layer3/layer3_test_util.h"
#include "tests/support/bit_writer.h"
#include "tests/support/test_data.h"

namespace {

struct Format {
    const char* name;
    int version;       // 3 MPEG-1, 2 the low rates
    int granules;      // 2 or 1
    int sideInfoBytes; // one channel
    int mainDataBeginBits;
    int smallBitRateIndex; // 32 or 8 kbit/s at 48 or 24 kHz
    int largeBitRateIndex; // 320 or 160 kbit/s
};

const Format kFormats[] = {
    {"MPEG-1 48 kHz", 3, 2, 17, 9, 1, 14},
    {"MPEG-2 24 kHz", 2, 1, 9, 8, 1, 14},
};

HeaderFields Header(const Format& f, int bitRateIndex) {
    HeaderFields h;
    h.version = f.version;
    h.layerCode = 1; // Layer III
    h.bitRateIndex = bitRateIndex;
    h.samplingIndex = 1; // 48 or 24 kHz
    h.mode = 3;          // one channel
    return h;
}

// One frame's main data: per granule a run of Huffman pairs (table 7,
// values up to 5), long blocks, no scale factors; an empty granule when
// pairs is 0.
struct FrameData {
    std::vector<int> bits; // part2_3_length per granule
    std::vector<int> pairs;
    std::vector<uint8_t> mainData;
};

FrameData MakeFrameData(const Format& f, int targetBytes, std::mt19937& random) {
    FrameData d;
    BitWriter m;
    std::uniform_int_distribution<int> value(-5, 5);
    for (int g = 0; g < f.granules; g++) {
        const size_t start = m.BitCount();
        int pairs = 0;
        const size_t target = size_t(8 * targetBytes * (g + 1) / f.granules);
        while (m.BitCount() + 24 <= target && pairs < 200) {
            PutPair(m, 7, value(random), value(random));
            pairs++;
        }
        d.bits.push_back(int(m.BitCount() - start));
        d.pairs.push_back(pairs);
    }
    m.PadToByte();
    d.mainData = m.Take();
    return d;
}

std::vector<uint8_t> SideInfo(const Format& f, const FrameData& d, int mainDataBegin) {
    BitWriter w;
    w.Put(uint32_t(mainDataBegin), f.mainDataBeginBits);
    if (f.version == 3) {
        w.Put(0, 5); // private bits
        w.Put(0, 4); // scfsi
    } else {
        w.Put(0, 1);
    }
    for (int g = 0; g < f.granules; g++) {
        w.Put(uint32_t(d.bits[size_t(g)]), 12);
        w.Put(uint32_t(d.pairs[size_t(g)]), 9); // big_values
        w.Put(170, 8);                          // global gain
        w.Put(0, f.version == 3 ? 4 : 9);       // scalefac_compress: no scale factors
        w.Put(0, 1);                            // long blocks
        for (int r = 0; r < 3; r++) w.Put(7, 5);
        w.Put(15, 4); // every pair in region 0
        w.Put(7, 3);
        w.Put(0, f.version == 3 ? 3 : 2); // (preflag,) scalefac_scale, count1table_select
    }
    EXPECT_EQ(w.BitCount(), size_t(8 * f.sideInfoBytes));
    return w.Take();
}

struct Streams {
    std::vector<uint8_t> inline_;   // every frame carries its own main data
    std::vector<uint8_t> packed;    // small frames, main data through the reservoir
    std::vector<size_t> frameStart; // byte offset of each packed frame
    std::vector<int> mainDataStart; // each frame's main data, in main-data bytes
    std::vector<int> areaStart;     // each frame's own area, in main-data bytes
    int deepest = 0;                // the largest main_data_begin written
};

// Frames 0..silent-1 carry no main data, so the reservoir fills up to its
// limit; the others carry from half to one and a half frames' worth.
Streams MakeStreams(const Format& f, int frames, int silent) {
    Streams s;
    std::mt19937 random(7);
    const int capacity = FrameBytes(Header(f, f.smallBitRateIndex)) - 4 - f.sideInfoBytes;
    const int limit = (1 << f.mainDataBeginBits) - 1;
    std::uniform_int_distribution<int> size(capacity / 2, capacity + capacity / 2);
    std::vector<uint8_t> space; // the packed stream's main data, frame areas one after another
    int next = 0;               // where the next frame's main data may begin
    for (int k = 0; k < frames; k++) {
        const int area = k * capacity;
        // Not further back than main_data_begin can say.
        next = std::max(next, area - limit);
        const int room = area + capacity - next; // it must end in its own area
        FrameData d = MakeFrameData(f, k < silent ? 0 : std::min(size(random), room), random);
        const int begin = area - next;
        s.deepest = std::max(s.deepest, begin);
        s.mainDataStart.push_back(next);
        s.areaStart.push_back(area);
        space.resize(size_t(area + capacity), 0);
        std::copy(d.mainData.begin(), d.mainData.end(), space.begin() + next);
        next += int(d.mainData.size());

        std::vector<uint8_t> payload = SideInfo(f, d, 0);
        payload.insert(payload.end(), d.mainData.begin(), d.mainData.end());
        const std::vector<uint8_t> large = MakeFrame(Header(f, f.largeBitRateIndex), payload);
        s.inline_.insert(s.inline_.end(), large.begin(), large.end());

        s.frameStart.push_back(s.packed.size());
        std::vector<uint8_t> small = SideInfo(f, d, begin);
        small.resize(size_t(f.sideInfoBytes + capacity));
        const std::vector<uint8_t> frame = MakeFrame(Header(f, f.smallBitRateIndex), small);
        s.packed.insert(s.packed.end(), frame.begin(), frame.end());
    }
    // The areas' bytes, now that every frame's main data is in place.
    for (int k = 0; k < frames; k++) {
        uint8_t* area = s.packed.data() + s.frameStart[size_t(k)] + 4 + f.sideInfoBytes;
        std::copy(space.begin() + k * capacity, space.begin() + (k + 1) * capacity, area);
    }
    return s;
}

bool Silent(const DecodedBlock& b) {
    return std::all_of(b.samples.begin(), b.samples.end(), [](int16_t v) { return v == 0; });
}

class ReservoirStreams : public testing::TestWithParam<Format> {};

TEST_P(ReservoirStreams, PackedDecodesAsInline) {
    const Format& f = GetParam();
    const Streams s = MakeStreams(f, 120, f.version == 3 ? 8 : 26);
    EXPECT_EQ(s.deepest, (1 << f.mainDataBeginBits) - 1);
    const DecodeResult inline_ = DecodeBytes(s.inline_), packed = DecodeBytes(s.packed);
    ASSERT_EQ(inline_.blocks.size(), 120u);
    ASSERT_EQ(packed.blocks.size(), 120u);
    int loud = 0;
    for (size_t k = 0; k < 120; k++) {
        ASSERT_EQ(packed.blocks[k].samples, inline_.blocks[k].samples) << f.name << " frame " << k;
        loud += !Silent(inline_.blocks[k]);
    }
    EXPECT_GT(loud, 80);
}

TEST_P(ReservoirStreams, ACutStreamDecodesTheFramesBeforeItsReservoirAsSilence) {
    const Format& f = GetParam();
    const Streams s = MakeStreams(f, 120, f.version == 3 ? 8 : 26);
    const size_t cut = 60;
    const std::vector<uint8_t> rest(s.packed.begin() + long(s.frameStart[cut]), s.packed.end());
    const DecodeResult whole = DecodeBytes(s.packed), part = DecodeBytes(rest);
    ASSERT_EQ(part.blocks.size(), 120 - cut);
    // A frame's main data is there when it begins in the first frame's area
    // or later; the frames before the first such are silent.
    size_t first = cut;
    while (first < 120 && s.mainDataStart[first] < s.areaStart[cut]) first++;
    EXPECT_GT(first, cut + (f.version == 3 ? 3 : 10)) << "the reservoir reaches back far";
    for (size_t k = cut; k < 120; k++) {
        const DecodedBlock& b = part.blocks[k - cut];
        if (k < first) {
            EXPECT_TRUE(Silent(b)) << f.name << " frame " << k;
        } else if (k >= first + size_t(f.granules == 1 ? 2 : 1)) {
            // Two granules on, the filterbank's overlap and the synthesis's
            // ring hold what they hold in the whole stream.
            ASSERT_EQ(b.samples, whole.blocks[k].samples) << f.name << " frame " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ReservoirStreams, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& info) {
                             return info.param.version == 3 ? "Mpeg1" : "LowRate";
                         });

} // namespace
