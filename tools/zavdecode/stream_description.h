// SPDX-License-Identifier: BSD-2-Clause
// What --info prints: the stream as the library describes its first frame,
// and what the information frame or a header scan says about the whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/host/stream_parts.h"
#include "tools/host/xing_header.h"
#include "tools/zavdecode/metadata.h"

namespace zavdecode {

struct StreamDescription {
    std::string file;
    std::string container;
    int stream = 0;
    int streamIndex = 0;  // as --list-streams numbers it
    std::string language; // that a multiplex gives for the stream
    bool multiplex = false;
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
    std::optional<zavhost::InfoFrame> infoFrame;
    bool gapless = false; // encoder delay and padding known and trimmed
    bool truncated = false;
    uint64_t firstFrameOffset = 0;
    uint64_t leadingTagBytes = 0, trailingTagBytes = 0;
    uint64_t skippedBytes = 0;
    std::vector<zavhost::PartDescription> parts;
    // The tags' values, and all ReplayGain (the LAME tag's first).
    Metadata metadata;
    std::vector<ReplayGain> replayGain;
};

std::string DescribeText(const StreamDescription& d);
std::string DescribeJson(const StreamDescription& d);

// JSON string literal of text (quotes included). A byte that is not part of
// valid UTF-8 becomes U+FFFD.
std::string JsonString(const std::string& text);
bool IsUtf8(const std::string& text);
// The value of a "file" field: the name as a JSON string; a name that is not
// valid UTF-8 is followed by a second field, "file_hex", with its bytes in
// hexadecimal (on Windows the name is first taken from the ANSI code page).
std::string JsonFileName(const std::string& name);
// value as printf's format (of one double) writes it.
std::string FormatNumber(const char* format, double value);
// "0:11.259" / "1:02:03.500"
std::string ClockText(double seconds);

} // namespace zavdecode
