// SPDX-License-Identifier: BSD-2-Clause
// What the options make of the output before the first block: its rate, the
// window of --start and --duration in the stream's samples and at the output
// rate, and an upper bound of its size (which decides whether a WAV file
// reserves room for RF64); and the length that the parts of a stream come
// to at the first part's rate.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/host/audio_track.h"
#include "tools/host/stream_parts.h"
#include "tools/zavdecode/options.h"
#include "tools/zavdecode/output_chain.h"

namespace zavdecode {

// Input frames beyond --duration given to the chain, for a resampler's last
// outputs.
constexpr uint64_t kResamplerTail = 2048;

// The chain's format for a stream whose first frame is `first`; inputBytes:
// the input's size, if known. A seekable input whose quick bound comes near
// the RIFF limit has its frames counted for a closer one.
OutputChain::Format PlanOutputFormat(const Options& options, zavhost::AudioTrack& track,
                                     std::optional<uint64_t> inputBytes, bool seekable);

// The output's length, in samples at the first part's rate: every run of
// parts at one rate taken to it as the resampler takes it.
uint64_t OutputSamples(const std::vector<zavhost::PartDescription>& parts);

} // namespace zavdecode
