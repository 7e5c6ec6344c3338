// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/decoder_tables.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "audio/cpu/cpu_level.h"
#include "audio/decoder/synthesis.h"
#include "audio/layer3/layer3.h"

float SynthesisWindow[512];
float ScaleFactorTable[64];

namespace {

#if ZAV_FIXED_POINT
constexpr double kSampleUnit = 16384.0; // subband samples in Q14
#else
constexpr double kSampleUnit = 1.0;
#endif

void InitSharedTables() {
    std::memcpy(SynthesisWindow, kSynthesisWindowCoefficients, sizeof SynthesisWindow);
    InitSynthesisTables(ChosenCpuLevel());
    for (int i = 0; i < 64; i++)
        ScaleFactorTable[i] = float(std::pow(2.0, 1.0 - i * 0.3333333333333333) * kSampleUnit);
}

} // namespace

int32_t InitDecoderTables() {
    // Once per process, also when first streams are created on several threads.
    static std::once_flag ready;
    std::call_once(ready, InitSharedTables);
    BuildHuffmanTables();
    InitLayer3Tables();
    return 0;
}
