// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/layer1.h"

#include "audio/decoder/decoder_tables.h"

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

} // namespace

double RequantizeLayerI(uint32_t v, int nb, float scale) {
    return (double(v) * kQuantC[nb] - kQuantD[nb]) * double(scale);
}

int32_t DecodeLayerI(const FrameContext& frame, LayerIState* state) {
    LayerIState& s = *state;
    const int nch = frame.channels;
    const int bound = frame.header->bound;

    BitCursor c = OpenBitCursor(frame.reader);
    for (int sb = 0; sb < bound; sb++)
        for (int ch = 0; ch < nch; ch++) s.allocation[ch][sb] = int32_t(ReadBits(c, 4));
    for (int sb = bound; sb < 32; sb++)
        s.allocation[0][sb] = s.allocation[1][sb] = int32_t(ReadBits(c, 4));

    for (int sb = 0; sb < 32; sb++)
        for (int ch = 0; ch < nch; ch++)
            if (s.allocation[ch][sb] != 0) s.scaleIndex[ch][sb] = int32_t(ReadBits(c, 6));

    // Per channel and subband, for the whole frame: C[nb], D[nb] and the
    // multiplier, all 0 where nothing is coded (and for the forbidden code 15,
    // whose 16-bit codes are read so that the rest of the frame parses as
    // coded), so that one formula gives every sample, 0 included.
    double quantC[2][32], quantD[2][32], scale[2][32];
    int bits[2][32]; // per code read, in the order of the codes
    for (int ch = 0; ch < nch; ch++) {
        for (int sb = 0; sb < 32; sb++) {
            const int nb = s.allocation[ch][sb] + 1;
            const bool coded = nb > 1 && nb <= 15;
            quantC[ch][sb] = coded ? kQuantC[nb] : 0.0;
            quantD[ch][sb] = coded ? kQuantD[nb] : 0.0;
            scale[ch][sb] = coded ? double(ScaleFactorTable[s.scaleIndex[ch][sb]]) : 0.0;
            bits[ch][sb] = nb > 1 ? nb : 0;
        }
    }

    // The frame's blocks go to the synthesis together, so that it transforms
    // them side by side; the last one is the record's (the notification
    // shows it after the decode, as it shows the other layers' last data).
    float earlier[11][2][32];
    float(*blocks[12])[32];
    for (int block = 0; block < 11; block++) blocks[block] = earlier[block];
    blocks[11] = s.samples;
    int32_t codes[2][32]; // at most 16 bits
    for (int block = 0; block < 12; block++) {
        // Separate codes per channel below the bound, one code for both above
        // it (the intensity region of joint stereo); a width of 0 reads nothing.
        for (int sb = 0; sb < bound; sb++)
            for (int ch = 0; ch < nch; ch++) codes[ch][sb] = int32_t(ReadBits(c, bits[ch][sb]));
        for (int sb = bound; sb < 32; sb++)
            codes[0][sb] = codes[1][sb] = int32_t(ReadBits(c, bits[0][sb]));
        float(*samples)[32] = blocks[block];
        for (int ch = 0; ch < nch; ch++)
            for (int sb = 0; sb < 32; sb++)
                samples[ch][sb] = float((double(codes[ch][sb]) * quantC[ch][sb] - quantD[ch][sb]) *
                                        scale[ch][sb]);
    }
    SynthesizeLayerIBlocks(frame.output, blocks, 12);
    CloseBitCursor(frame.reader, c);
    return 0;
}
