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

// One sample of allocation code a: nb = a + 1 bits are read. Code 15 is
// forbidden; its 16-bit samples are read so that the rest of the frame parses
// as coded, and give 0.
float ReadSample(BitReader* reader, int32_t allocation, float scale) {
    int nb = allocation + 1;
    uint32_t v = GetBitsMasked(reader, nb);
    if (nb > 15) return 0.0f;
    return float(RequantizeLayerI(v, nb, scale));
}

} // namespace

double RequantizeLayerI(uint32_t v, int nb, float scale) {
    return (double(v) * kQuantC[nb] - kQuantD[nb]) * double(scale);
}

int32_t DecodeLayerI(AudioStream* stream) {
    BitReader* reader = stream->bitReader;
    LayerIState& s = stream->layer1;
    const int nch = stream->frame.channels;
    const int bound = stream->header.bound;

    for (int sb = 0; sb < bound; sb++)
        for (int ch = 0; ch < nch; ch++) s.allocation[ch][sb] = int32_t(GetBitsMasked(reader, 4));
    for (int sb = bound; sb < 32; sb++)
        s.allocation[0][sb] = s.allocation[1][sb] = int32_t(GetBitsMasked(reader, 4));

    for (int sb = 0; sb < 32; sb++)
        for (int ch = 0; ch < nch; ch++)
            if (s.allocation[ch][sb] != 0) s.scaleIndex[ch][sb] = int32_t(GetBitsMasked(reader, 6));

    for (int block = 0; block < 12; block++) {
        for (int sb = 0; sb < bound; sb++) {
            for (int ch = 0; ch < nch; ch++) {
                int32_t a = s.allocation[ch][sb];
                s.samples[ch][sb] =
                    a ? ReadSample(reader, a, ScaleFactorTable[s.scaleIndex[ch][sb]]) : 0.0f;
            }
        }
        for (int sb = bound; sb < 32; sb++) {
            int32_t a = s.allocation[0][sb];
            if (a == 0) {
                for (int ch = 0; ch < nch; ch++) s.samples[ch][sb] = 0.0f;
                continue;
            }
            // Intensity region of joint stereo: one code, each channel's scale factor.
            int nb = a + 1;
            uint32_t v = GetBitsMasked(reader, nb);
            for (int ch = 0; ch < nch; ch++)
                s.samples[ch][sb] =
                    nb > 15
                        ? 0.0f
                        : float(RequantizeLayerI(v, nb, ScaleFactorTable[s.scaleIndex[ch][sb]]));
        }
        SynthesizeLayerIBlock(stream, s.samples);
        stream->frame.samplesPerChannel += 32;
    }
    return 0;
}
