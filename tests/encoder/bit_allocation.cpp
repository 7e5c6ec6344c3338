// SPDX-License-Identifier: BSD-2-Clause
#include "tests/encoder/bit_allocation.h"

namespace {

constexpr int kSamples = 12;
constexpr int kMaxBits = 15; // allocation code 14; code 15 is forbidden
constexpr double kDbPerBit = 6.02;

// Bits needed to give the unit one more bit per sample. The first step goes
// from nothing to 2 bits (there is no 1-bit quantiser) and sends the scale
// factors.
int StepCost(const AllocationUnit& u) {
    return u.bits == 0 ? kSamples * 2 + 6 * u.scaleFactors : kSamples;
}

} // namespace

void AllocateBits(std::vector<AllocationUnit>* units, int budget) {
    for (;;) {
        AllocationUnit* best = nullptr;
        double bestNoise = 0;
        for (AllocationUnit& u : *units) {
            if (u.silent || u.bits >= kMaxBits || StepCost(u) > budget) continue;
            double noise = u.levelDb - kDbPerBit * u.bits;
            if (!best || noise > bestNoise) best = &u, bestNoise = noise;
        }
        if (!best) return;
        budget -= StepCost(*best);
        best->bits = best->bits == 0 ? 2 : best->bits + 1;
    }
}
