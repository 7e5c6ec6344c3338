// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/layer2.h"

#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/layer2_tables.h"

AllocationSetIndex SelectAllocationSet(int id, int32_t bitRate, int channels, int32_t sampleRate) {
    if (id == 0) return kSetLsf;
    int32_t perChannel = bitRate / channels;
    if (perChannel > 48000) return perChannel >= 96000 && sampleRate != 48000 ? kSetB : kSetA;
    return sampleRate == 32000 ? kSetD : kSetC;
}

namespace {

constexpr int kBlockStride = 2 * 32; // floats between blocks of one [channel][subband]

// The three digits of every grouped codeword of 3, 5 and 9 levels, each as
// its factor 2r + 1 - n, least significant digit (the first sample) first.
// Codewords above n^3 - 1 reduce modulo n like the others.
struct GroupedFactors {
    int8_t factor[3];
};
template <int kLevels, int kBits> struct GroupedTable {
    GroupedFactors codes[1 << kBits];
    constexpr GroupedTable() : codes() {
        for (int c = 0; c < (1 << kBits); c++) {
            int rest = c;
            for (int b = 0; b < 3; b++) {
                codes[c].factor[b] = int8_t(2 * (rest % kLevels) + 1 - kLevels);
                rest /= kLevels;
            }
        }
    }
};
constexpr GroupedTable<3, 5> kGrouped3;
constexpr GroupedTable<5, 7> kGrouped5;
constexpr GroupedTable<9, 10> kGrouped9;

const GroupedFactors* GroupedCodes(int levels) {
    return levels == 3 ? kGrouped3.codes : levels == 5 ? kGrouped5.codes : kGrouped9.codes;
}

// How one channel's subband is read and scaled during one part of the frame
// (four groups): everything the sample loop needs from the class word and
// the multiplier, worked out once per part instead of once per group.
struct TripleScale {
    const GroupedFactors* grouped; // null for ungrouped classes
    int bits;                      // per codeword
    double step;                   // ungrouped: 2 / (levels + 1)
    double offset;                 // ungrouped: D - 1 of the class
    double scale;                  // grouped: m / levels, ungrouped: m x C, each rounded to float
};

TripleScale ScaleFor(uint32_t word, float m) {
    TripleScale t;
    const int levels = ClassLevels(word);
    t.bits = ClassBits(word);
    if (ClassGrouped(word)) {
        t.grouped = GroupedCodes(levels);
        t.step = t.offset = 0.0;
        t.scale = float(double(m) / levels);
    } else {
        const int k = ClassIndex(word);
        t.grouped = nullptr;
        t.step = 1.0 / double(1 << (t.bits - 1));
        t.offset = QuantClassD[k];
        t.scale = float(double(m) * QuantClassC[k]);
    }
    return t;
}

// Reads one subband triple and requantises it into out[0..2] (one block
// apart), and in the intensity region the same codes with the second
// channel's scale into second[0..2].
inline void RequantizeTriple(BitCursor& c, const TripleScale& t, float* out, float* second,
                             double secondScale) {
    if (t.grouped) {
        const GroupedFactors& g = t.grouped[ReadBits(c, t.bits)];
        for (int b = 0; b < 3; b++) {
            const double factor = double(g.factor[b]);
            out[b * kBlockStride] = float(factor * t.scale);
            if (second) second[b * kBlockStride] = float(factor * secondScale);
        }
        return;
    }
    uint32_t codes[3];
    if (t.bits <= 10) { // all three codes in one read
        const uint32_t v = ReadBits(c, 3 * t.bits);
        const uint32_t mask = (1u << t.bits) - 1;
        codes[0] = v >> (2 * t.bits);
        codes[1] = v >> t.bits & mask;
        codes[2] = v & mask;
    } else {
        for (int b = 0; b < 3; b++) codes[b] = ReadBits(c, t.bits);
    }
    for (int b = 0; b < 3; b++) {
        const double fraction = double(codes[b]) * t.step + t.offset;
        out[b * kBlockStride] = float(fraction * t.scale);
        if (second) second[b * kBlockStride] = float(fraction * secondScale);
    }
}

inline void ClearTriple(float* out) {
    out[0] = out[kBlockStride] = out[2 * kBlockStride] = 0.0f;
}

void ReadScaleFactors(BitCursor& c, int32_t selection, int32_t* f0, int32_t* f1, int32_t* f2) {
    switch (selection) {
    case 0: {
        uint32_t v = ReadBits(c, 18);
        *f0 = int32_t(v >> 12 & 63), *f1 = int32_t(v >> 6 & 63), *f2 = int32_t(v & 63);
        break;
    }
    case 1: {
        uint32_t v = ReadBits(c, 12);
        *f0 = *f1 = int32_t(v >> 6 & 63), *f2 = int32_t(v & 63);
        break;
    }
    case 2:
        *f0 = *f1 = *f2 = int32_t(ReadBits(c, 6));
        break;
    default: {
        uint32_t v = ReadBits(c, 12);
        *f0 = int32_t(v >> 6 & 63), *f1 = *f2 = int32_t(v & 63);
        break;
    }
    }
}

} // namespace

int32_t DecodeLayerII(const FrameContext& frame, LayerIIState* state) {
    LayerIIState& s = *state;
    const FrameHeader& h = *frame.header;
    const int nch = frame.channels;

    const AllocationTableSet& set =
        AllocationSets[SelectAllocationSet(h.id, frame.bitRate, nch, frame.sampleRate)];
    const int sblimit = set.sblimit;
    const int bound = h.bound > sblimit ? sblimit : h.bound;

    BitCursor c = OpenBitCursor(frame.reader);
    for (int sb = 0; sb < bound; sb++)
        for (int ch = 0; ch < nch; ch++)
            s.allocation[ch][sb] = int32_t(ReadBits(c, int(set.rows[sb][0])));
    for (int sb = bound; sb < sblimit; sb++)
        s.allocation[0][sb] = s.allocation[1][sb] = int32_t(ReadBits(c, int(set.rows[sb][0])));

    for (int sb = 0; sb < sblimit; sb++)
        for (int ch = 0; ch < nch; ch++)
            if (s.allocation[ch][sb] != 0) s.selection[ch][sb] = int32_t(ReadBits(c, 2));

    for (int sb = 0; sb < sblimit; sb++) {
        for (int ch = 0; ch < nch; ch++) {
            int32_t* f0 = &s.scaleIndex[0][ch][sb];
            int32_t* f1 = &s.scaleIndex[1][ch][sb];
            int32_t* f2 = &s.scaleIndex[2][ch][sb];
            if (s.allocation[ch][sb] == 0)
                *f0 = *f1 = *f2 = 0;
            else
                ReadScaleFactors(c, s.selection[ch][sb], f0, f1, f2);
        }
    }

    // The four groups of a part go to the synthesis together, so that it
    // transforms their blocks side by side; the frame's last group is the
    // record's (the notification shows it after the decode).
    float earlier[3][3][2][32];
    float(*groups[4])[2][32] = {earlier[0], earlier[1], earlier[2], s.samples};
    const float* const multipliers = ScaleFactorTable;
    TripleScale scales[2][32];
    for (int part = 0; part < 3; part++) {
        // Subbands without samples keep a null class: they are cleared below.
        for (int sb = 0; sb < sblimit; sb++) {
            for (int ch = 0; ch < nch; ch++) {
                const int32_t a = s.allocation[ch][sb];
                if (a != 0)
                    scales[ch][sb] =
                        ScaleFor(set.rows[sb][a], multipliers[s.scaleIndex[part][ch][sb]]);
            }
        }
        for (int group = 0; group < 4; group++) {
            for (int sb = 0; sb < bound; sb++) {
                for (int ch = 0; ch < nch; ch++) {
                    float* out = &groups[group][0][ch][sb];
                    if (s.allocation[ch][sb] == 0)
                        ClearTriple(out);
                    else
                        RequantizeTriple(c, scales[ch][sb], out, nullptr, 0.0);
                }
            }
            for (int sb = bound; sb < sblimit; sb++) {
                float* left = &groups[group][0][0][sb];
                float* right = nch == 2 ? &groups[group][0][1][sb] : nullptr;
                if (s.allocation[0][sb] == 0) {
                    ClearTriple(left);
                    if (right) ClearTriple(right);
                    continue;
                }
                // Intensity region: one set of codes, each channel's own scale.
                RequantizeTriple(c, scales[0][sb], left, right, right ? scales[1][sb].scale : 0.0);
            }
        }
        SynthesizeLayerIIGroups(frame.output, groups, 4, sblimit);
    }
    CloseBitCursor(frame.reader, c);
    return 0;
}
