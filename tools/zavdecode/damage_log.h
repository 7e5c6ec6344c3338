// SPDX-License-Identifier: BSD-2-Clause
// Damage in the middle of a stream, found from where the library's frames
// begin: bytes that the decoder passed over between one frame and the next
// (other than tags, which joined files carry between their parts), and
// frames that it refused or could not decode. Each is reported on standard
// error with its time and byte offset, and counted for the summary at the
// end; with --strict any damage fails the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/host/audio_data.h"
#include "tools/zavdecode/container.h"
#include "tools/zavdecode/frame_watch.h"
#include "tools/zavdecode/messages.h"
#include "tools/host/xing_header.h"

namespace zavdecode {

class DamageLog {
  public:
    // Reports the first kShown cases one by one, the rest only in the count.
    static constexpr int kShown = 20;

    DamageLog(AudioData& data, Container& container, const Messages& messages, std::string name,
              int sampleRate, int samplesPerFrame);

    // The first frame expected: where the stream's audio starts, or the
    // place a seek landed on (nothing is known before it).
    void ExpectFrameAt(std::optional<uint64_t> offset) { expected_ = offset; }
    struct Verdict {
        // False when the "frame" lies inside a tag between the frames
        // (joined files) whose bytes looked like a header: not audio.
        bool audio = true;
        // An information frame that the decoder passed over just before
        // this frame (its header search can lose a header right after a
        // tag): the frame begins a part all the same.
        std::optional<InfoFrame> passedInformation;
    };
    // A frame that the library decoded; seconds: where its samples begin in
    // the stream.
    Verdict Frame(const AcceptedHeader& header, double seconds);
    // A frame that the library refused (-14) or failed to decode (-1),
    // with its header if the library had accepted one.
    void LeftOut(int32_t status, double seconds, const std::optional<AcceptedHeader>& header);

    uint64_t Stretches() const { return stretches_; }
    uint64_t SkippedBytes() const { return skippedBytes_; }
    uint64_t FramesLeftOut() const { return leftOut_; }
    bool Any() const { return stretches_ || leftOut_; }
    // "2 damaged stretches (4180 bytes skipped), 1 frame left out"
    std::string SummaryText() const;

  private:
    // The end of the tags that follow each other from offset (offset itself
    // without a tag there).
    uint64_t TagsEnd(uint64_t offset);
    // The information frame that fills [from, to) exactly, if one does.
    std::optional<InfoFrame> InformationFrameIn(uint64_t from, uint64_t to);
    void Report(const std::string& text);

    AudioData& data_;
    Container& container_;
    const Messages& messages_;
    std::string name_;
    int sampleRate_;
    int samplesPerFrame_;
    std::optional<uint64_t> expected_;
    uint64_t tagsFrom_ = UINT64_MAX, tagsEnd_ = 0; // the last TagsEnd asked
    uint64_t lastLength_ = 0;
    uint64_t stretches_ = 0, skippedBytes_ = 0, leftOut_ = 0;
    int shown_ = 0;
};

} // namespace zavdecode
