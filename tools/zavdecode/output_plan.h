// SPDX-License-Identifier: BSD-2-Clause
// What the options make of the output before the first block: its rate, the
// window of --start and --duration in the stream's samples and at the output
// rate, and an upper bound of its size (which decides whether a WAV file
// reserves room for RF64).
#pragma once

#include <cstdint>
#include <optional>

#include "tools/host/audio_track.h"
#include "tools/zavdecode/options.h"
#include "tools/zavdecode/output_chain.h"

namespace zavdecode {

// Input frames beyond --duration given to the chain, for a resampler's last
// outputs.
constexpr uint64_t kResamplerTail = 2048;

// The chain's format for a stream whose first frame is `first`; inputBytes:
// the input's size, if known. A seekable input whose quick bound comes near
// the RIFF limit has its frames counted for a closer one.
OutputChain::Format PlanOutputFormat(const Options& options, AudioTrack& track,
                                     std::optional<uint64_t> inputBytes, bool seekable);

} // namespace zavdecode
