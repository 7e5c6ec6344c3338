// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/init_tables.h"

#include <mutex>

#include "audio/cpu/cpu_level.h"
#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/synthesis/synthesis_tables.h"
#include "audio/layer3/layer3.h"

int32_t InitDecoderTables() {
    static std::once_flag built;
    // A thread that arrives while another runs the lambda waits for it to finish, so none goes on
    // with half-filled tables; later calls skip it.
    std::call_once(built, [] {
        InitSynthesisTables(ChosenCpuLevel());
        BuildScaleFactorTable();
    });
    BuildHuffmanTables();
    InitLayer3Tables();
    return 0;
}
