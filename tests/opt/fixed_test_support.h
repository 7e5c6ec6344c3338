// SPDX-License-Identifier: BSD-2-Clause
// Helpers of the fixed-point synthesis tests: zeroed streams, the two block
// synthesis paths by name, and the process-wide tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/interface/stream.h"

enum class SynthesisPath { kScalar, kSse2 };

std::string PathName(SynthesisPath path);
// False when the build has no packed path (the test then skips).
bool PathAvailable(SynthesisPath path);
void RunBlock(SynthesisPath path, AudioStream* stream, int channel, const int16_t* x, int count,
              int16_t* out);

// A zero-filled stream record (as creation leaves it) with the given channel count.
std::unique_ptr<AudioStream> NewStream(int channels);

// Builds the decoder tables once.
void EnsureTables();
