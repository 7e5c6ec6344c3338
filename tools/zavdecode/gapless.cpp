// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/gapless.h"

namespace zavdecode {

// Works out which stretch of the block timeline to keep: all of it without an information frame,
// else what follows that frame, narrowed further by a usable encoder delay and padding.
OutputPlan PlanOutput(int samplesPerFrame, const std::optional<InfoFrame>& info, bool gapless) {
    OutputPlan plan;
    if (!gapless || !info) return plan;
    const uint64_t spf = uint64_t(samplesPerFrame);
    plan.dropsInfoFrame = true;
    plan.begin = spf;
    if (info->frames) plan.end = spf + uint64_t(*info->frames) * spf;
    if (info->hasEncoderTag && info->frames) {
        uint64_t samples = uint64_t(*info->frames) * spf;
        uint64_t trimmed = uint64_t(info->encoderDelay) + uint64_t(info->encoderPadding);
        // Values that do not fit the stream are not gapless information.
        if (trimmed < samples) {
            plan.trimsEncoderDelay = true;
            // With 1152 samples a frame, 100 frames, delay 576 and padding 1000, begin is 2257 and
            // end 2257 + 113624 = 115881.
            plan.begin = spf + uint64_t(info->encoderDelay) + kDecoderDelay;
            plan.end = plan.begin + (samples - trimmed);
        }
    }
    return plan;
}

} // namespace zavdecode
