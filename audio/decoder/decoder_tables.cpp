// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/decoder_tables.h"

#include <cmath>
#include <mutex>

#include "audio/cpu/cpu_level.h"
#include "audio/decoder/synthesis/synthesis_tables.h"
#include "audio/layer3/layer3.h"

namespace {

float g_synthesisWindow[512];
float g_scaleFactorTable[64];

void BuildSharedTables() {
    InitSynthesisTables(ChosenCpuLevel(), g_synthesisWindow);
    for (int i = 0; i < 64; i++)
        g_scaleFactorTable[i] =
            float(std::pow(2.0, 1.0 - i * 0.3333333333333333) * kSubbandSampleUnit);
}

} // namespace

const float (&SynthesisWindow)[512] = g_synthesisWindow;
const float (&ScaleFactorTable)[64] = g_scaleFactorTable;

int32_t InitDecoderTables() {
    static std::once_flag built;
    std::call_once(built, BuildSharedTables);
    BuildHuffmanTables();
    InitLayer3Tables();
    return 0;
}
