// SPDX-License-Identifier: BSD-2-Clause
// A synthesis state of its own, zeroed as a reset leaves it, and the output
// of a frame of a given channel count into a buffer of the caller's: what the
// hand-overs and the block synthesis work on, without a stream. Header only:
// the state's layout is the build's.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/decoder/init_tables.h"
#include "audio/decoder/synthesis/synthesis.h"

struct TestSynthesis {
    // The decoder tables are built first. With no buffer the cursors are
    // null, for the block functions, which take theirs as arguments.
    explicit TestSynthesis(int channels, int16_t* samples = nullptr) : state(new SynthesisState()) {
        InitDecoderTables();
        output = StartSynthesisOutput(state.get(), channels, samples);
    }

    std::unique_ptr<SynthesisState> state;
    SynthesisOutput output;
};
