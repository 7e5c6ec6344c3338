// SPDX-License-Identifier: BSD-2-Clause
// One frame as the frame driver hands it to the Layer I and II decoders: the
// parsed header, the rates its tables give, the payload and where the PCM
// goes. A test can make one from records of its own.
#pragma once

#include <cstdint>

#include "audio/decoder/bit_reader.h"
#include "audio/decoder/synthesis/synthesis.h"
#include "audio/interface/zav.h"

struct FrameContext {
    const FrameHeader* header; // with the bound
    int32_t channels;          // 1 or 2, by the header's mode
    int32_t bitRate;           // bits per second
    int32_t sampleRate;        // Hz
    BitReader* reader;         // at the first bit after the error check word
    SynthesisOutput* output;
};
