// SPDX-License-Identifier: BSD-2-Clause
// Where a sample of the gapless output lies in the stream, for --start:
// the frame that holds it and the part around it, found by walking the
// frame index part by part (each information frame begins a part whose
// delay, padding and frame count shape what it contributes).
#pragma once

#include <cstdint>
#include <optional>

#include "tools/zavdecode/frame_index.h"
#include "tools/zavdecode/gapless.h"

namespace zavdecode {

struct OutputLocation {
    bool beyondEnd = false;
    uint64_t frame = 0;           // holds the sample (frames counted from the first)
    uint64_t partFirstFrame = 0;  // the part's first audio frame
    std::optional<PartPlan> plan; // the part's information frame, if it has one
    uint64_t partOutputStart = 0; // samples of audio in the parts before
};

// sample: position in the gapless output; firstInfo: the first frame's
// information frame. Without gapless, blocks are samples one to one.
OutputLocation LocateOutputSample(FrameIndex& index, int samplesPerFrame, uint64_t sample,
                                  const std::optional<InfoFrame>& firstInfo, bool gapless);

} // namespace zavdecode
