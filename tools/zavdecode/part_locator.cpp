// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/part_locator.h"

namespace zavdecode {

OutputLocation LocateOutputSample(FrameIndex& index, int samplesPerFrame, uint64_t sample,
                                  const std::optional<InfoFrame>& firstInfo, bool gapless) {
    const uint64_t spf = uint64_t(samplesPerFrame);
    OutputLocation at;
    if (!gapless) {
        at.frame = sample / spf;
        at.beyondEnd = !index.FrameStart(at.frame);
        return at;
    }
    if (firstInfo) {
        at.plan = PlanPart(samplesPerFrame, *firstInfo);
        at.partFirstFrame = 1;
    }
    for (;;) {
        const uint64_t own = at.partFirstFrame == 0 ? 0 : at.partFirstFrame - 1;
        const uint64_t skip = at.plan ? at.plan->skip : 0;
        const uint64_t into = sample - at.partOutputStart; // audio samples into the part
        // Past its counted length a part goes on only if the stream says so.
        uint64_t frame = at.partFirstFrame + (into + skip) / spf;
        bool pastCount = at.plan && at.plan->samples && into >= *at.plan->samples;
        if (pastCount) {
            uint64_t counted = at.partFirstFrame + *at.plan->frames;
            const FrameIndex::InformationFrame* next = index.InformationFrameBetween(own, counted);
            if (next && next->frame == counted) {
                at.partOutputStart += *at.plan->samples;
                at.plan = PlanPart(samplesPerFrame, next->info);
                at.partFirstFrame = counted + 1;
                continue;
            }
            if (!next && !index.FrameStart(counted)) {
                // The stream ends with its count: the sample is beyond the end.
                at.beyondEnd = true;
                return at;
            }
        }
        const FrameIndex::InformationFrame* next = index.InformationFrameBetween(own, frame);
        if (next) {
            // The part ends there, before the sample.
            uint64_t frames = next->frame - at.partFirstFrame;
            at.partOutputStart += PartSamples(samplesPerFrame, at.plan, frames);
            at.plan = PlanPart(samplesPerFrame, next->info);
            at.partFirstFrame = next->frame + 1;
            continue;
        }
        at.frame = frame;
        at.beyondEnd = !index.FrameStart(frame);
        return at;
    }
}

} // namespace zavdecode
