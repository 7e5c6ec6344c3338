// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/stream_parts.h"

#include <algorithm>

#include "tools/host/gapless.h"

namespace zavhost {
namespace {

// Where a part begins: a frame number, with the information frame there if
// the part has one.
struct PartStart {
    uint64_t frame;
    // Not owned; null for a part that begins without an information frame.
    const FrameIndex::InformationFrame* info;
};

std::vector<PartStart> PartStarts(FrameIndex& index, bool gapless) {
    // The entry for frame 0 keeps the list from being empty. Without gapless, information frames
    // start no part and are counted like the other frames.
    std::vector<PartStart> starts{{0, nullptr}};
    for (const FrameIndex::FormatChange& f : index.Formats()) starts.push_back({f.frame, nullptr});
    if (gapless)
        for (const FrameIndex::InformationFrame& i : index.InformationFrames())
            starts.push_back({i.frame, &i});
    // In frame order, one start a frame; an information frame's wins.
    std::stable_sort(starts.begin(), starts.end(),
                     [](const PartStart& a, const PartStart& b) { return a.frame < b.frame; });
    std::vector<PartStart> unique;
    for (const PartStart& s : starts) {
        if (!unique.empty() && unique.back().frame == s.frame) {
            // With formats at 0 and 500 and an information frame at 500, the starts 0, 0, 500, 500
            // become 0 and 500, the latter keeping its info.
            if (s.info) unique.back().info = s.info;
            continue;
        }
        unique.push_back(s);
    }
    return unique;
}

// The header of the format in effect at frame k.
const MpegHeader* FormatAt(FrameIndex& index, uint64_t k) {
    const MpegHeader* h = nullptr;
    // The last match wins, which relies on Formats() being in frame order; null if no format
    // begins at or before k.
    for (const FrameIndex::FormatChange& f : index.Formats())
        if (f.frame <= k) h = &f.header;
    return h;
}

} // namespace

std::vector<PartDescription> DescribeParts(FrameIndex& index, Container& container, bool gapless,
                                           bool extraLastFrame) {
    std::vector<PartDescription> parts;
    const uint64_t total = index.FramesKnown() + (extraLastFrame ? 1 : 0);
    const std::vector<PartStart> starts = PartStarts(index, gapless);
    for (size_t i = 0; i < starts.size(); ++i) {
        const PartStart& s = starts[i];
        // With starts at 0 and 500, 800 frames known and extraLastFrame set, the parts end at 500
        // and 801, so the extra frame goes to the last one.
        const uint64_t end = i + 1 < starts.size() ? starts[i + 1].frame : total;
        const MpegHeader* h = FormatAt(index, s.frame);
        // Also keeps the subtractions below from wrapping around; an empty stream yields no parts.
        if (!h || end <= s.frame) continue;
        PartDescription p;
        p.sampleRate = h->sampleRate;
        p.channels = h->channels;
        p.samplesPerFrame = h->samplesPerFrame;
        if (std::optional<uint64_t> start = index.FrameStart(s.frame))
            p.firstFrameOffset = container.ToFileOffset(*start);
        if (!s.info) {
            p.frames = end - s.frame;
            p.samples = PartSamples(p.samplesPerFrame, std::nullopt, p.frames);
        } else {
            // The information frame itself holds no audio to count, so one that stands alone gives
            // 0 frames.
            p.frames = end - s.frame - 1;
            PartPlan plan = PlanPart(p.samplesPerFrame, s.info->info);
            p.samples = PartSamples(p.samplesPerFrame, plan, p.frames);
            p.infoFrame = s.info->info;
            p.gapless = plan.trimsEncoderDelay;
            // A plan without a frame count has nothing to contradict and counts as agreeing.
            p.countAgrees = !plan.frames || *plan.frames == p.frames;
        }
        parts.push_back(p);
    }
    return parts;
}

uint64_t PartSamplesInAll(const std::vector<PartDescription>& parts) {
    uint64_t total = 0;
    // Parts may differ in sample rate, so the sum is a count of samples and cannot be turned into
    // a duration with one rate.
    for (const PartDescription& p : parts) total += p.samples;
    return total;
}

} // namespace zavhost
