// SPDX-License-Identifier: BSD-2-Clause
// With the protection bit 0, the 16-bit error check word after the header is
// passed over unverified: the layer decoder never sees it, and a wrong check
// word decodes exactly like a frame without one.
#include <ostream>
#include <gtest/gtest.h>

#include "tests/decoder/decoder_fixture.h"
#include "tests/support/test_stream.h"

namespace {

// Layer I, 448 kbit/s, 48 kHz, stereo, with a few allocated subbands.
std::vector<uint8_t> LayerIAudioData() {
    LayerIData d;
    d.allocation[0][0] = 5;
    d.allocation[1][1] = 3;
    d.scaleIndex[0][0] = 9;
    d.scaleIndex[1][1] = 14;
    for (int s = 0; s < 12; s++) {
        d.codes[s][0][0] = uint32_t(7 * s + 3) % 64;
        d.codes[s][1][1] = uint32_t(s + 1) % 16;
    }
    return LayerIPayload(d);
}

// Layer II, 192 kbit/s, 48 kHz (set a), mono: subband 0 with 3 levels.
std::vector<uint8_t> LayerIIAudioData() {
    BitWriter w;
    w.Put(1, 4);
    for (int bits = 4; bits < 88; bits += 4) w.Put(0, 4); // the other 26 subbands' allocations
    w.Put(2, 2);
    w.Put(21, 6);
    for (int g = 0; g < 12; g++) w.Put(uint32_t(5 + g), 5);
    w.PadToByte();
    return w.Take();
}

struct CheckWordCase {
    const char* name;
    int layerCode, bitRateIndex, mode;
    std::vector<uint8_t> (*audioData)();
};
void PrintTo(const CheckWordCase& c, std::ostream* os) {
    *os << c.name;
}

class ErrorCheckWordTest : public ::testing::TestWithParam<CheckWordCase> {};

std::vector<int16_t> DecodeOne(const HeaderFields& h, const std::vector<uint8_t>& payload,
                               LayerIState* layer1 = nullptr) {
    TestStream f(MakeFrame(h, payload));
    EXPECT_EQ(f.Create(), 0);
    std::vector<int16_t> pcm;
    EXPECT_EQ(f.Decode(&pcm), 0);
    if (layer1) *layer1 = f.stream->decoder.layer1;
    return pcm;
}

TEST_P(ErrorCheckWordTest, CheckWordNeverReachesTheLayerDecoder) {
    const CheckWordCase& c = GetParam();
    HeaderFields h;
    h.layerCode = c.layerCode;
    h.bitRateIndex = c.bitRateIndex;
    h.samplingIndex = 1;
    h.mode = c.mode;
    const std::vector<uint8_t> audio = c.audioData();

    h.protection = 1;
    LayerIState plainState{}, checkedState{};
    const std::vector<int16_t> plain = DecodeOne(h, audio, &plainState);
    ASSERT_FALSE(plain.empty());
    int peak = 0;
    for (int16_t s : plain) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 0);

    h.protection = 0;
    for (uint16_t check : {uint16_t(0x0000), uint16_t(0xFFFF), uint16_t(0xA55A)}) {
        std::vector<uint8_t> payload(audio.size() + 2);
        payload[0] = uint8_t(check >> 8);
        payload[1] = uint8_t(check);
        std::copy(audio.begin(), audio.end(), payload.begin() + 2);
        EXPECT_EQ(DecodeOne(h, payload, &checkedState), plain) << "check word " << check;
        if (c.layerCode != 3) continue;
        for (int sb = 0; sb < 32; sb++) {
            EXPECT_EQ(checkedState.allocation[0][sb], plainState.allocation[0][sb]);
            EXPECT_EQ(checkedState.allocation[1][sb], plainState.allocation[1][sb]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, ErrorCheckWordTest,
                         ::testing::Values(CheckWordCase{"LayerI", 3, 14, 0, LayerIAudioData},
                                           CheckWordCase{"LayerII", 2, 10, 3, LayerIIAudioData}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
