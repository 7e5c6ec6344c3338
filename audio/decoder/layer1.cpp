// SPDX-License-Identifier: BSD-2-Clause
// Layer I: bit allocation, scale factors and 12 blocks of 32 subband samples
// per channel.
#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/frame_driver.h"
#include "audio/decoder/layer1.h"
#include "audio/decoder/synthesis.h"
#include "audio/interface/stream.h"

namespace {

// C[nb] = 2 / (2^nb - 1) and D[nb] = (2^nb - 2) / (2^nb - 1), rounded to 14
// decimals, by bits per sample (entries 0 and 1 are never used).
constexpr double kQuantC[16] = {0.0,
                                2.0,
                                0.66666666666667,
                                0.28571428571429,
                                0.13333333333333,
                                0.06451612903226,
                                0.03174603174603,
                                0.01574803149606,
                                0.00784313725490,
                                0.00391389432485,
                                0.00195503421310,
                                0.00097703957010,
                                0.00048840048840,
                                0.00024417043096,
                                0.00012207776354,
                                0.00006103701895};
constexpr double kQuantD[16] = {0.0,
                                0.0,
                                0.66666666666667,
                                0.85714285714286,
                                0.93333333333333,
                                0.96774193548387,
                                0.98412698412698,
                                0.99212598425197,
                                0.99607843137255,
                                0.99804305283757,
                                0.99902248289345,
                                0.99951148021495,
                                0.99975579975580,
                                0.99987791478452,
                                0.99993896111823,
                                0.99996948149052};

// How one code of a subband is read and requantised in this frame: nb = a + 1
// bits, C[nb], D[nb] and the multiplier of each channel that takes the code
// (two in the intensity region of joint stereo). Code 15 is forbidden; its
// 16-bit samples are read so that the rest of the frame parses as coded, and
// give 0.
struct SampleSlot {
    int bits;
    bool forbidden;
    double c, d;
    double scale[2];
    float* out[2]; // null when the slot feeds one channel only
};

} // namespace

double RequantizeLayerI(uint32_t v, int nb, float scale) {
    return (double(v) * kQuantC[nb] - kQuantD[nb]) * double(scale);
}

int32_t DecodeLayerI(AudioStream* stream) {
    LayerIState& s = stream->layer1;
    const int nch = stream->frame.channels;
    const int bound = stream->header.bound;

    BitCursor c = OpenBitCursor(stream->bitReader);
    for (int sb = 0; sb < bound; sb++)
        for (int ch = 0; ch < nch; ch++) s.allocation[ch][sb] = int32_t(ReadBits(c, 4));
    for (int sb = bound; sb < 32; sb++)
        s.allocation[0][sb] = s.allocation[1][sb] = int32_t(ReadBits(c, 4));

    for (int sb = 0; sb < 32; sb++)
        for (int ch = 0; ch < nch; ch++)
            if (s.allocation[ch][sb] != 0) s.scaleIndex[ch][sb] = int32_t(ReadBits(c, 6));

    // The codes of one block in bitstream order: separate channels below the
    // bound, one code for all channels above it.
    SampleSlot slots[64];
    int count = 0;
    auto addSlot = [&](int32_t a, int first, int channels, int sb) {
        SampleSlot& slot = slots[count++];
        slot.bits = a + 1;
        slot.forbidden = slot.bits > 15;
        const int nb = slot.forbidden ? 0 : slot.bits;
        slot.c = kQuantC[nb];
        slot.d = kQuantD[nb];
        for (int k = 0; k < 2; k++) {
            const bool used = k < channels;
            slot.scale[k] = used ? double(ScaleFactorTable[s.scaleIndex[first + k][sb]]) : 0.0;
            slot.out[k] = used ? &s.samples[first + k][sb] : nullptr;
        }
    };
    for (int sb = 0; sb < bound; sb++)
        for (int ch = 0; ch < nch; ch++)
            if (s.allocation[ch][sb] != 0) addSlot(s.allocation[ch][sb], ch, 1, sb);
    for (int sb = bound; sb < 32; sb++)
        if (s.allocation[0][sb] != 0) addSlot(s.allocation[0][sb], 0, nch, sb);

    for (int block = 0; block < 12; block++) {
        // Subbands without samples are 0; the synthesis may have used the arrays.
        for (int ch = 0; ch < nch; ch++)
            for (int sb = 0; sb < 32; sb++) s.samples[ch][sb] = 0.0f;
        for (int i = 0; i < count; i++) {
            const SampleSlot& slot = slots[i];
            const uint32_t v = ReadBits(c, slot.bits);
            if (slot.forbidden) continue;
            const double fraction = double(v) * slot.c - slot.d;
            *slot.out[0] = float(fraction * slot.scale[0]);
            if (slot.out[1]) *slot.out[1] = float(fraction * slot.scale[1]);
        }
        SynthesizeLayerIBlock(stream, s.samples);
        stream->frame.samplesPerChannel += 32;
    }
    CloseBitCursor(stream->bitReader, c);
    return 0;
}
