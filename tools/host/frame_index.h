// SPDX-License-Identifier: BSD-2-Clause
// The start offsets of the frames of a stream, found by walking from header
// to header (reading the first bytes of each frame, decoding nothing). It
// gives the source exact time positions, lands seeks on frame boundaries,
// counts frames for --info, finds the information frames that begin the
// parts of joined files and the frames where the format (version, layer,
// sampling rate) changes, as where files of other rates were joined, and
// tells whether the last frame was cut short.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/host/audio_data.h"
#include "tools/host/xing_header.h"

namespace zavhost {

class FrameIndex {
  public:
    FrameIndex(AudioData& data, uint64_t firstFrame, uint32_t streamTemplate);

    // Forgets what is known and walks on from offset (a frame start); frame
    // numbers are then counted from there, unless it is the first frame.
    void Restart(uint64_t offset, bool isFirstFrame);
    // Walks until every frame that starts before offset is known.
    void ExtendTo(uint64_t offset);
    void ExtendToEnd() { ExtendTo(UINT64_MAX); }

    // Number of frames that start before offset.
    uint64_t FramesBefore(uint64_t offset);
    // Start of frame k (counted from the first frame, or from the restart),
    // if the stream has that many frames.
    std::optional<uint64_t> FrameStart(uint64_t k);
    // The first frame start at or after offset, if any.
    std::optional<uint64_t> FirstStartAtOrAfter(uint64_t offset);

    // Bit-rate and byte statistics leave out frames that start before
    // offset; information frames are never counted (they are not audio).
    void CountStatisticsFrom(uint64_t offset) { statisticsFrom_ = offset; }

    struct InformationFrame {
        uint64_t frame; // its number, counted as FrameStart counts
        uint64_t offset;
        InfoFrame info;
    };
    // The information frames met so far, in stream order.
    const std::vector<InformationFrame>& InformationFrames() const { return information_; }
    // Where each stretch of one format begins: the first frame, then every
    // frame whose version, layer or sampling rate differs from the one
    // before (its header then describes the stretch).
    struct FormatChange {
        uint64_t frame; // its number, counted as FrameStart counts
        uint64_t offset;
        MpegHeader header;
    };
    const std::vector<FormatChange>& Formats() const { return formats_; }
    // The first information frame with a number in (after, upTo], walking
    // as far as needed.
    const InformationFrame* InformationFrameBetween(uint64_t after, uint64_t upTo);

    bool CountsFromFirst() const { return fromFirst_; }
    // Whether every frame that starts at or before offset is known.
    bool Reached(uint64_t offset) const { return complete_ || scan_ > offset; }
    bool Complete() const { return complete_; }
    // The walk met a frame whose bytes end beyond the data, at CutFrame().
    bool Truncated() const { return truncated_; }
    uint64_t CutFrame() const { return cutFrame_; }
    uint64_t FramesKnown() const { return starts_.size(); }
    int MinBitRate() const { return minBitRate_; }
    int MaxBitRate() const { return maxBitRate_; }
    uint64_t FrameBytes() const { return frameBytes_; }
    uint64_t FramesCounted() const { return framesCounted_; }
    uint64_t SkippedBytes() const { return skippedBytes_; }

  private:
    void Step();
    bool NoteInformationFrame(uint64_t offset, const MpegHeader& h);

    AudioData& data_;
    uint32_t template_;
    std::vector<uint64_t> starts_;
    std::vector<InformationFrame> information_;
    std::vector<FormatChange> formats_;
    uint64_t scan_;
    bool fromFirst_ = true;
    bool complete_ = false;
    bool truncated_ = false;
    uint64_t cutFrame_ = 0;
    int minBitRate_ = 0, maxBitRate_ = 0;
    uint64_t frameBytes_ = 0, skippedBytes_ = 0;
    uint64_t statisticsFrom_ = 0, framesCounted_ = 0;
};

} // namespace zavhost
