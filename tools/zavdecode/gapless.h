// SPDX-License-Identifier: BSD-2-Clause
// Which part of the decoded blocks is the stream's audio.
//
// An information frame (Xing/Info/VBRI) decodes to a block of silence that
// is not part of the audio. A LAME tag adds the encoder delay (samples the
// encoder put in front) and the padding (samples it added to fill the last
// frame). Like other decoders, the output then starts after the
// information frame, the encoder delay and the decoder's own delay of 529
// samples (the synthesis and hybrid filterbank), and it ends after
// frames x samples per frame - delay - padding samples.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/zavdecode/trimmer.h"
#include "tools/zavdecode/xing_header.h"

namespace zavdecode {

constexpr int kDecoderDelay = 529;

struct OutputPlan {
    uint64_t begin = 0;             // block-timeline frames before the audio
    uint64_t end = Trimmer::kNoEnd; // end of the audio, if the stream says
    bool dropsInfoFrame = false;
    bool trimsEncoderDelay = false;
};

OutputPlan PlanOutput(int samplesPerFrame, const std::optional<InfoFrame>& info, bool gapless);

} // namespace zavdecode
