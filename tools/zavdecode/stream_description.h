// SPDX-License-Identifier: BSD-2-Clause
// What --info prints: the stream as the library describes its first frame,
// and what the information frame or a header scan says about the whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/host/xing_header.h"

namespace zavdecode {

// A part of the stream: the frames before the first information frame, or
// an information frame and the frames up to the next one (joined files).
struct PartDescription {
    uint64_t firstFrameOffset = 0; // in the file: the information frame, if any
    uint64_t frames = 0;           // audio frames
    uint64_t samples = 0;          // as decoded
    std::optional<InfoFrame> infoFrame;
    bool gapless = false;    // encoder delay trimmed
    bool countAgrees = true; // the information frame's count is the stream's
};

struct StreamDescription {
    std::string file;
    std::string container;
    int stream = 0;
    // From the library (zavGetAudioStreamInfo after the first frame).
    int version = 0; // 1, 2, 25
    int layer = 0;   // 1..3
    int mode = 0;
    int channels = 0;
    int sampleRate = 0;
    int firstBitRate = 0;
    // From the information frame or the header scan.
    uint64_t frames = 0; // audio frames, the information frame not counted
    int minBitRate = 0, maxBitRate = 0;
    double averageBitRate = 0;
    uint64_t samples = 0; // per channel, as decoded by default (gapless)
    double duration = 0;
    std::string durationSource; // "xing", "info", "vbri" or "scan"
    std::optional<InfoFrame> infoFrame;
    bool gapless = false; // encoder delay and padding known and trimmed
    bool truncated = false;
    uint64_t firstFrameOffset = 0;
    uint64_t leadingTagBytes = 0, trailingTagBytes = 0;
    uint64_t skippedBytes = 0;
    std::vector<PartDescription> parts;
};

std::string DescribeText(const StreamDescription& d);
std::string DescribeJson(const StreamDescription& d);

// JSON string literal of text (quotes included).
std::string JsonString(const std::string& text);
// "0:11.259" / "1:02:03.500"
std::string ClockText(double seconds);

} // namespace zavdecode
