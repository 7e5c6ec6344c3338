// SPDX-License-Identifier: BSD-2-Clause
#include "tests/encoder/layer1_frame.h"

#include <algorithm>
#include <cmath>

#include "tests/encoder/bit_allocation.h"
#include "tests/encoder/bit_packer.h"
#include "tests/encoder/crc16.h"

namespace {

// Encodes 12 blocks of subband samples as one frame, with a Plan carrying the decisions between
// the steps. ChooseScaleFactors fills the scale indices and normalised samples, then Allocate
// spends the bit budget on bits per sample. EncodeLayerIFrame writes header, allocation, scale
// factors and samples in that order, pads the tail and patches in the check word last.
constexpr int kBlocks = 12;
constexpr int kSubbands = 32;

// Index 0 gives 2.0 and every three steps halve it, so index 3 gives 1.0.
double ScaleFactor(int index) {
    return std::pow(2.0, 1.0 - index / 3.0);
}

// The smallest scale factor (largest index 0..62) that is not below the peak.
int ScaleIndexFor(double peak) {
    // A peak of 0.5 stops at index 6, since index 7 gives about 0.397. A zero peak runs to 62, and
    // a peak above 2.0 stays at 0, where Quantize clamps the excess.
    int index = 0;
    while (index < 62 && ScaleFactor(index + 1) >= peak) index++;
    return index;
}

// With stride kSubbands this follows one subband through the blocks; with stride 1 it reads a
// plain array.
double Peak(const double* samples, int stride) {
    double peak = 0;
    for (int b = 0; b < kBlocks; b++) peak = std::max(peak, std::fabs(samples[b * stride]));
    return peak;
}

// Inverse of the decoder's (2v - 2^nb + 2) / (2^nb - 1): the nearest of the
// 2^nb - 1 levels; the all-ones code is never produced.
uint32_t Quantize(double normalized, int nb) {
    // With nb = 2 there are 3 levels: -1.0, 0.0 and 1.0 become codes 0, 1 and 2. The last clamp
    // matters because 1.0 lands on a tie just above the top code.
    double levels = double((1 << nb) - 1);
    double x = std::clamp(normalized, -1.0, 1.0);
    double v = std::nearbyint((x * levels + levels - 1.0) / 2.0);
    return uint32_t(std::clamp(v, 0.0, levels - 1.0));
}

struct Plan {
    int channels, bound;
    int bits[2][kSubbands] = {};       // bits per sample, 0 = not coded
    int scaleIndex[2][kSubbands] = {}; // transmitted per channel
    // The values quantised: per channel below the bound; above it channel 0
    // holds the shared signal (mean of both), normalised by its own peak.
    double normalized[2][kBlocks][kSubbands] = {};
};

void ChooseScaleFactors(const SubbandBlocks& in, Plan* p) {
    for (int sb = 0; sb < kSubbands; sb++) {
        for (int ch = 0; ch < p->channels; ch++) {
            int index = ScaleIndexFor(Peak(&in.samples[ch][0][sb], kSubbands));
            p->scaleIndex[ch][sb] = index;
            if (sb < p->bound)
                for (int b = 0; b < kBlocks; b++)
                    p->normalized[ch][b][sb] = in.samples[ch][b][sb] / ScaleFactor(index);
        }
        // Both channels share these codes but keep their own scale factors, so dividing by the
        // shared peak lets each scale factor set its channel's level.
        if (sb >= p->bound && p->channels == 2) {
            double shared[kBlocks];
            for (int b = 0; b < kBlocks; b++)
                shared[b] = 0.5 * (in.samples[0][b][sb] + in.samples[1][b][sb]);
            double peak = Peak(shared, 1);
            for (int b = 0; b < kBlocks; b++)
                p->normalized[0][b][sb] = peak > 0 ? shared[b] / peak : 0.0;
        }
    }
}

void Allocate(const SubbandBlocks& in, int budget, Plan* p) {
    std::vector<AllocationUnit> units;
    // scaleFactors is also the number of channels the unit spans, so a shared unit is ranked by
    // the louder one. Silence is tested first to keep zero out of the logarithm.
    auto unitFor = [&](int ch, int sb, int scaleFactors) {
        AllocationUnit u;
        u.scaleFactors = scaleFactors;
        double peak = 0;
        for (int c = ch; c < ch + scaleFactors; c++)
            peak = std::max(peak, Peak(&in.samples[c][0][sb], kSubbands));
        u.silent = peak == 0;
        u.levelDb = u.silent ? 0 : 20 * std::log10(peak);
        return u;
    };
    for (int sb = 0; sb < kSubbands; sb++) {
        if (sb < p->bound)
            for (int ch = 0; ch < p->channels; ch++) units.push_back(unitFor(ch, sb, 1));
        else
            units.push_back(unitFor(0, sb, p->channels));
    }
    AllocateBits(&units, budget);
    // Units carry no channel or subband, so this walk must match the order in which they were
    // pushed.
    size_t u = 0;
    for (int sb = 0; sb < kSubbands; sb++) {
        if (sb < p->bound) {
            for (int ch = 0; ch < p->channels; ch++) p->bits[ch][sb] = units[u++].bits;
        } else {
            // Setting both channels makes the writer send two scale factors, while the samples are
            // written once.
            p->bits[0][sb] = p->bits[1][sb] = units[u++].bits;
        }
    }
}

} // namespace

std::vector<uint8_t> EncodeLayerIFrame(const StreamFormat& format, const SubbandBlocks& in,
                                       int slots, bool padding) {
    Plan p;
    p.channels = Channels(format);
    p.bound = p.channels == 2 ? Bound(format) : kSubbands;
    ChooseScaleFactors(in, &p);

    int allocationBits = 0;
    for (int sb = 0; sb < kSubbands; sb++) allocationBits += sb < p.bound ? 4 * p.channels : 4;
    // For example, 48 slots in plain stereo with the check word leave 1536 - 32 - 16 - 256 = 1232
    // bits.
    int budget = slots * 32 - 32 - (format.errorCheck ? 16 : 0) - allocationBits;
    Allocate(in, budget, &p);

    BitPacker out;
    out.Put(HeaderWord(format, padding), 32);
    if (format.errorCheck) out.Put(0, 16); // patched below
    size_t allocationStart = out.BitCount();
    for (int sb = 0; sb < kSubbands; sb++) {
        int coded = sb < p.bound ? p.channels : 1;
        // The field holds bits minus one, so 2 bits are sent as 1 and 15 as 14; 0 means not coded.
        for (int ch = 0; ch < coded; ch++) out.Put(p.bits[ch][sb] ? p.bits[ch][sb] - 1 : 0, 4);
    }
    size_t allocationEnd = out.BitCount();
    for (int sb = 0; sb < kSubbands; sb++)
        for (int ch = 0; ch < p.channels; ch++)
            if (p.bits[ch][sb]) out.Put(uint32_t(p.scaleIndex[ch][sb]), 6);
    for (int b = 0; b < kBlocks; b++) {
        for (int sb = 0; sb < kSubbands; sb++) {
            int coded = sb < p.bound ? p.channels : 1;
            for (int ch = 0; ch < coded; ch++)
                if (p.bits[ch][sb])
                    out.Put(Quantize(p.normalized[ch][b][sb], p.bits[ch][sb]), p.bits[ch][sb]);
        }
    }
    out.PadTo(size_t(slots) * 32);

    if (format.errorCheck) {
        // The word covers the last 16 header bits and the bit allocation.
        Crc16 crc;
        for (size_t bit = 16; bit < 32; bit++) crc.Bit(out.BitAt(bit));
        for (size_t bit = allocationStart; bit < allocationEnd; bit++) crc.Bit(out.BitAt(bit));
        out.PutAt(32, crc.value(), 16);
    }
    return out.bytes();
}
