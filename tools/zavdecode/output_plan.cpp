// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/output_plan.h"

#include <algorithm>
#include <cmath>

#include "tools/zavdecode/wav_writer.h"

namespace zavdecode {

using zavhost::AudioTrack;
using zavhost::MpegHeader;
using zavhost::ParseMpegHeader;
using zavhost::PartDescription;

namespace {

// An upper bound of the PCM bytes: every frame as short as the stream's
// format allows, or the --duration.
std::optional<uint64_t> ExpectedBytes(const Options& o, const MpegHeader& first,
                                      std::optional<uint64_t> inputBytes, int outRate) {
    const uint64_t frameBytes =
        2 * uint64_t(BytesPerSample(o.sampleFormat)); // two channels at most
    if (o.duration > 0) return uint64_t(std::llround(o.duration * outRate)) * frameBytes;
    MpegHeader shortest;
    if (!inputBytes || !ParseMpegHeader((first.word & ~0x0000F200u) | 0x00001000u, &shortest))
        return {};
    uint64_t frames = *inputBytes / uint64_t(shortest.frameLength) + 1;
    double samples = double(frames) * first.samplesPerFrame * outRate / first.sampleRate;
    return uint64_t(samples + 1) * frameBytes;
}

} // namespace

OutputChain::Format PlanOutputFormat(const Options& o, AudioTrack& track,
                                     std::optional<uint64_t> inputBytes, bool seekable) {
    const MpegHeader& first = track.FirstHeader();
    const int streamRate = first.sampleRate;
    const int outRate = o.rate ? o.rate : streamRate;
    OutputChain::Format format;
    format.wav = !o.raw;
    format.channels = o.channels;
    format.pick = o.pick;
    format.sampleFormat = o.sampleFormat;
    format.inRate = streamRate;
    format.outRate = outRate;
    format.windowBegin = uint64_t(std::llround(o.start * streamRate));
    if (o.duration > 0) {
        // The limit at the output rate cuts the output exactly; the window
        // takes a little more, for a resampler (of this part or a later one
        // at another rate) to finish with.
        format.outputLimit = uint64_t(std::llround(o.duration * outRate));
        format.windowLength = uint64_t(std::ceil(o.duration * streamRate)) + kResamplerTail;
    }
    format.expectedBytes = ExpectedBytes(o, first, inputBytes, outRate);
    if (format.expectedBytes && *format.expectedBytes > kRiffSizeLimit / 2 && seekable) {
        // Large enough to need RF64 by the quick bound: count the frames.
        track.Index().ExtendToEnd();
        const uint64_t frames = track.Index().FramesKnown();
        format.expectedBytes = std::min(
            *format.expectedBytes,
            ResampledLength(frames * uint64_t(first.samplesPerFrame), streamRate, outRate) * 2 *
                uint64_t(BytesPerSample(o.sampleFormat)));
    }
    return format;
}

uint64_t OutputSamples(const std::vector<PartDescription>& parts) {
    if (parts.empty()) return 0;
    const int rate = parts.front().sampleRate;
    uint64_t total = 0;
    for (size_t i = 0; i < parts.size();) {
        uint64_t run = 0;
        size_t j = i;
        for (; j < parts.size() && parts[j].sampleRate == parts[i].sampleRate; ++j)
            run += parts[j].samples;
        total += ResampledLength(run, parts[i].sampleRate, rate);
        i = j;
    }
    return total;
}

} // namespace zavdecode
