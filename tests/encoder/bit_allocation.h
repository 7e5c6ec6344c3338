// SPDX-License-Identifier: BSD-2-Clause
// A simple bit allocation without a psychoacoustic model: bits go, one at a
// time, to whichever coded signal has the loudest quantisation noise, as long
// as the frame has room for them.
#pragma once

#include <vector>

struct AllocationUnit {
    double levelDb = 0;   // peak of the unit's samples (its scale factor), dB re full scale
    bool silent = false;  // all samples zero: never coded
    int scaleFactors = 1; // 6-bit scale factors sent once the unit is coded
    int bits = 0;         // result: bits per sample, 0 or 2..15
};

// budget: bits left for scale factors and samples. Each unit carries 12
// samples (one per block).
void AllocateBits(std::vector<AllocationUnit>* units, int budget);
