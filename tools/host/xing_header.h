// SPDX-License-Identifier: BSD-2-Clause
// The information frame that encoders put first in a Layer III stream:
// Xing/Info (with an optional LAME tag) or VBRI. It is a valid frame of
// silence, so the decoder turns it into a block; it carries the number of
// frames, the number of bytes, a table of contents for seeking and, in the
// LAME tag, the encoder delay and padding needed for gapless output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/host/mpeg_header.h"

namespace zavhost {

// Piecewise-linear map between the fraction of the duration and the
// fraction of the bytes, from a table of contents.
class SeekTable {
  public:
    SeekTable() = default;
    // Points (time fraction, byte fraction), both non-decreasing, from
    // (0, 0) to (1, 1).
    explicit SeekTable(std::vector<std::pair<double, double>> points);
    bool Empty() const { return points_.empty(); }
    double ByteFractionAt(double timeFraction) const;
    double TimeFractionAt(double byteFraction) const;

  private:
    std::vector<std::pair<double, double>> points_;
};

struct InfoFrame {
    enum Kind { kXing, kInfo, kVbri } kind = kXing;
    std::optional<uint32_t> frames; // audio frames, the information frame not counted
    std::optional<uint32_t> bytes;  // stream bytes, the information frame counted
    SeekTable toc;
    // LAME tag (also written by libavcodec as "Lavc"/"Lavf").
    bool hasEncoderTag = false;
    std::string encoder;    // up to 9 characters, e.g. "LAME3.100"
    int encoderDelay = 0;   // samples the encoder put in front
    int encoderPadding = 0; // samples it added at the end
    // ReplayGain of the LAME tag: the track ("radio") and album
    // ("audiophile") gains in dB, the peak (1.0 full scale), where set.
    std::optional<double> trackGain, albumGain, peak;
    const char* KindName() const;
};

// Looks for an information frame in the frame that starts at frame (n bytes
// available), whose header is h.
std::optional<InfoFrame> ParseInfoFrame(const uint8_t* frame, size_t n, const MpegHeader& h);

// Whether the frame carries the tag of an information frame (the first
// kInfoTagProbeBytes bytes of a frame suffice to tell).
bool HasInfoFrameTag(const uint8_t* frame, size_t n, const MpegHeader& h);
constexpr size_t kInfoTagProbeBytes = 48;
// Bytes of a frame that hold the whole information frame, LAME tag included.
constexpr size_t kInfoFrameBytes = 256;

} // namespace zavhost
