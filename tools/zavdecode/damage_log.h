// SPDX-License-Identifier: BSD-2-Clause
// Damage in a stream, found from where the library's frames begin: bytes
// that the decoder passed over between one frame and the next (other than
// tags, which joined files carry between their parts), frames that it
// refused or could not decode, frames whose error check word does not match
// (decoded all the same), a stream that ends inside a frame, and the faults
// of a multiplex (lost or damaged packets) in the bytes of the frames. Each is
// reported on standard error with its time and byte offset, and counted for
// the summary at the end; with --strict any damage fails the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/host/audio_data.h"
#include "tools/host/container.h"
#include "tools/host/frame_watch.h"
#include "tools/zavdecode/messages.h"
#include "tools/host/xing_header.h"

namespace zavdecode {

class DamageLog {
  public:
    // Reports the first kShown cases one by one, the rest only in the count.
    static constexpr int kShown = 20;

    DamageLog(zavhost::AudioData& data, zavhost::Container& container, const Messages& messages,
              std::string name, int sampleRate, int samplesPerFrame);

    // The first frame expected: where the stream's audio starts, or the
    // place a seek landed on (nothing is known before it).
    void ExpectFrameAt(std::optional<uint64_t> offset) {
        expected_ = offset;
        if (!offset) faultsFromNextFrame_ = true;
    }
    struct Verdict {
        // False when the "frame" lies inside a tag between the frames
        // (joined files) whose bytes looked like a header: not audio.
        bool audio = true;
        // An information frame that the decoder passed over just before
        // this frame (its header search can lose a header right after a
        // tag): the frame begins a part all the same.
        std::optional<zavhost::InfoFrame> passedInformation;
        int passedSamplesPerFrame = 0; // of the part it begins
    };
    // A frame that the library decoded; seconds: where its samples begin in
    // the stream.
    Verdict Frame(const zavhost::AcceptedHeader& header, double seconds);
    // A frame that the library refused (-14) or failed to decode (-1),
    // with its header if the library had accepted one.
    void LeftOut(int32_t status, double seconds,
                 const std::optional<zavhost::AcceptedHeader>& header);
    // Checks the error check word of a decoded frame, if it has one.
    void CheckWord(const zavhost::AcceptedHeader& header, double seconds);
    // The stream ends inside the frame at offset, which begins at seconds;
    // decoded: whether the library still made a block of it.
    void CutShort(uint64_t offset, double seconds, bool decoded);

    bool Any() const { return stretches_ || leftOut_ || failedChecks_ || cutShort_ || faults_; }
    // Damage other than a stream cut short (which one warning tells alone).
    bool AnyInside() const { return stretches_ || leftOut_ || failedChecks_ || faults_; }
    // "2 damaged stretches (4180 bytes skipped), 1 frame left out, 3 frames
    // fail their error check, the last frame is cut short"
    std::string SummaryText() const;

  private:
    // The end of the tags that follow each other from offset (offset itself
    // without a tag there).
    uint64_t TagsEnd(uint64_t offset);
    // The information frame that fills [from, to) exactly, if one does.
    std::optional<zavhost::InfoFrame> InformationFrameIn(uint64_t from, uint64_t to,
                                                         int* samplesPerFrame);
    void Report(const std::string& text);
    // The multiplex's faults up to the end of the frame at offset.
    void MultiplexFaultsBefore(uint64_t frameOffset, uint64_t frameEnd, double seconds);

    zavhost::AudioData& data_;
    zavhost::Container& container_;
    const Messages& messages_;
    std::string name_;
    int sampleRate_;
    int samplesPerFrame_;
    std::optional<uint64_t> expected_;
    uint64_t tagsFrom_ = UINT64_MAX, tagsEnd_ = 0; // the last TagsEnd asked
    uint64_t lastLength_ = 0;
    uint64_t stretches_ = 0, skippedBytes_ = 0, leftOut_ = 0, failedChecks_ = 0, faults_ = 0;
    uint64_t faultsTo_ = 0; // the multiplex's faults before this are reported
    bool faultsFromNextFrame_ = false; // after a seek: none before the next frame
    bool cutShort_ = false;
    int shown_ = 0;
};

} // namespace zavdecode
