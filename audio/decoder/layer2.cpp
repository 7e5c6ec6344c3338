// SPDX-License-Identifier: BSD-2-Clause
// Layer II: table selection, bit allocation, scale factor selection,
// scale factors and 12 groups of three blocks of subband samples.
#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/frame_driver.h"
#include "audio/decoder/layer2_tables.h"
#include "audio/decoder/synthesis.h"
#include "audio/interface/stream.h"

AllocationSetIndex SelectAllocationSet(int id, int32_t bitRate, int channels, int32_t sampleRate) {
    if (id == 0) return kSetLsf;
    int32_t perChannel = bitRate / channels;
    if (perChannel > 48000) return perChannel >= 96000 && sampleRate != 48000 ? kSetB : kSetA;
    return sampleRate == 32000 ? kSetD : kSetC;
}

namespace {

// Reads and requantises one subband triple of allocation code a into out[0..2]
// (stride between blocks: 64 floats, one [channel][subband] plane), and, in the
// intensity region, the same codes with the second channel's multiplier into
// second[0..2].
void RequantizeTriple(BitReader* reader, uint32_t word, float m, float* out, float* second,
                      float secondM) {
    const int levels = ClassLevels(word);
    const int bits = ClassBits(word);
    constexpr int kBlockStride = 2 * 32;
    if (ClassGrouped(word)) {
        uint32_t c = GetBitsMasked(reader, bits);
        float step = float(double(m) / levels);
        float secondStep = float(double(secondM) / levels);
        for (int b = 0; b < 3; b++) {
            int digit = int(c % uint32_t(levels));
            c /= uint32_t(levels);
            double factor = double(2 * digit + 1 - levels);
            out[b * kBlockStride] = float(factor * step);
            if (second) second[b * kBlockStride] = float(factor * secondStep);
        }
        return;
    }
    const int k = ClassIndex(word);
    const double s = 1.0 / double(1 << (bits - 1)); // 2 / (levels + 1)
    float q = float(double(m) * kQuantClassC[k]);
    float secondQ = float(double(secondM) * kQuantClassC[k]);
    for (int b = 0; b < 3; b++) {
        uint32_t v = GetBitsMasked(reader, bits);
        double fraction = double(v) * s + kQuantClassD[k];
        out[b * kBlockStride] = float(fraction * q);
        if (second) second[b * kBlockStride] = float(fraction * secondQ);
    }
}

void ReadScaleFactors(BitReader* reader, int32_t selection, int32_t* f0, int32_t* f1, int32_t* f2) {
    switch (selection) {
    case 0: {
        uint32_t v = GetBitsMasked(reader, 18);
        *f0 = int32_t(v >> 12 & 63), *f1 = int32_t(v >> 6 & 63), *f2 = int32_t(v & 63);
        break;
    }
    case 1: {
        uint32_t v = GetBitsMasked(reader, 12);
        *f0 = *f1 = int32_t(v >> 6 & 63), *f2 = int32_t(v & 63);
        break;
    }
    case 2:
        *f0 = *f1 = *f2 = int32_t(GetBitsMasked(reader, 6));
        break;
    default: {
        uint32_t v = GetBitsMasked(reader, 12);
        *f0 = int32_t(v >> 6 & 63), *f1 = *f2 = int32_t(v & 63);
        break;
    }
    }
}

} // namespace

int32_t DecodeLayerII(AudioStream* stream) {
    BitReader* reader = stream->bitReader;
    LayerIIState& s = stream->layer2;
    const FrameHeader& h = stream->header;
    const int nch = stream->frame.channels;

    const AllocationTableSet& set = kAllocationSets[SelectAllocationSet(
        h.id, stream->frame.bitRate, nch, stream->frame.sampleRate)];
    const int sblimit = set.sblimit;
    const int bound = h.bound > sblimit ? sblimit : h.bound;

    for (int sb = 0; sb < bound; sb++)
        for (int ch = 0; ch < nch; ch++)
            s.allocation[ch][sb] = int32_t(GetBitsMasked(reader, int(set.rows[sb][0])));
    for (int sb = bound; sb < sblimit; sb++)
        s.allocation[0][sb] = s.allocation[1][sb] =
            int32_t(GetBitsMasked(reader, int(set.rows[sb][0])));

    for (int sb = 0; sb < sblimit; sb++)
        for (int ch = 0; ch < nch; ch++)
            if (s.allocation[ch][sb] != 0) s.selection[ch][sb] = int32_t(GetBitsMasked(reader, 2));

    for (int sb = 0; sb < sblimit; sb++) {
        for (int ch = 0; ch < nch; ch++) {
            int32_t* f0 = &s.scaleIndex[0][ch][sb];
            int32_t* f1 = &s.scaleIndex[1][ch][sb];
            int32_t* f2 = &s.scaleIndex[2][ch][sb];
            if (s.allocation[ch][sb] == 0)
                *f0 = *f1 = *f2 = 0;
            else
                ReadScaleFactors(reader, s.selection[ch][sb], f0, f1, f2);
        }
    }

    for (int group = 0; group < 12; group++) {
        const int part = group / 4;
        for (int sb = 0; sb < bound; sb++) {
            for (int ch = 0; ch < nch; ch++) {
                int32_t a = s.allocation[ch][sb];
                float* out = &s.samples[0][ch][sb];
                if (a == 0) {
                    out[0] = out[64] = out[128] = 0.0f;
                    continue;
                }
                RequantizeTriple(reader, set.rows[sb][a],
                                 ScaleFactorTable[s.scaleIndex[part][ch][sb]], out, nullptr, 0.0f);
            }
        }
        for (int sb = bound; sb < sblimit; sb++) {
            int32_t a = s.allocation[0][sb];
            float* left = &s.samples[0][0][sb];
            float* right = nch == 2 ? &s.samples[0][1][sb] : nullptr;
            if (a == 0) {
                left[0] = left[64] = left[128] = 0.0f;
                if (right) right[0] = right[64] = right[128] = 0.0f;
                continue;
            }
            float rightM = right ? ScaleFactorTable[s.scaleIndex[part][1][sb]] : 0.0f;
            RequantizeTriple(reader, set.rows[sb][a], ScaleFactorTable[s.scaleIndex[part][0][sb]],
                             left, right, rightM);
        }
        SynthesizeLayerIIGroup(stream, s.samples, sblimit);
        stream->frame.samplesPerChannel += 96;
    }
    return 0;
}
