// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/damage_log.h"

#include <algorithm>
#include <cmath>

#include "tools/host/id3_tags.h"
#include "tools/host/library_stream.h"
#include "tools/zavdecode/frame_check.h"
#include "tools/zavdecode/stream_description.h"

namespace zavdecode {

using zavhost::AcceptedHeader;
using zavhost::AudioData;
using zavhost::BigEndian32;
using zavhost::Container;
using zavhost::ContainerDamage;
using zavhost::HasInfoFrameTag;
using zavhost::InfoFrame;
using zavhost::kInfoFrameBytes;
using zavhost::MpegHeader;
using zavhost::ParseInfoFrame;
using zavhost::ParseMpegHeader;
using zavhost::StatusText;
using zavhost::TagKind;
using zavhost::TagLengthAt;
using zavhost::TagText;

// Follows the decoder through the stream and tells the user what was passed over or faulty. Frame
// takes the accepted frames in stream order and compares each offset with expected_, the end of
// the frame before; a gap is put down to tags, an information frame or damage. LeftOut, CheckWord
// and CutShort deal with single bad frames, and MultiplexFaultsBefore asks the container for its
// faults up to each frame's end. Damage goes through Report, which limits the warnings, while the
// separate counters run on for SummaryText.
DamageLog::DamageLog(AudioData& data, Container& container, const Messages& messages,
                     std::string name, int sampleRate, int samplesPerFrame)
    : data_(data), container_(container), messages_(messages), name_(std::move(name)),
      sampleRate_(sampleRate), samplesPerFrame_(samplesPerFrame) {}

// The first kShown texts are shown, the next is replaced by one closing line, and later ones are
// dropped. shown_ keeps rising past the limit so that the closing line comes only once.
void DamageLog::Report(const std::string& text) {
    if (shown_ < kShown)
        messages_.Warning(name_ + ": " + text);
    else if (shown_ == kShown)
        messages_.Warning(name_ + ": more damage; it is counted, not shown");
    ++shown_;
}

// Returns where the run of tags that starts at offset ends, or offset itself if there is none. The
// last answer is kept, because Frame may ask again from the same place and the notes must not be
// repeated.
uint64_t DamageLog::TagsEnd(uint64_t offset) {
    if (offset == tagsFrom_) return tagsEnd_;
    uint64_t at = offset;
    if (container_.MayHaveTags()) {
        // An unknown end sets no limit to the tags.
        const uint64_t end = data_.End().value_or(UINT64_MAX);
        TagKind kind;
        while (uint64_t length = TagLengthAt(data_.Bytes(), at, end, &kind)) {
            messages_.Note(name_ + ": " + TagText(kind, length) + " between frames at byte " +
                           std::to_string(container_.ToFileOffset(at)));
            at += length;
        }
    }
    tagsFrom_ = offset;
    tagsEnd_ = at;
    return at;
}

// The gap counts as an information frame only if one frame with such a tag fills it exactly: a gap
// from 1000 to 1417 needs a header that gives 417 bytes. *samplesPerFrame is left alone if it does
// not.
std::optional<InfoFrame> DamageLog::InformationFrameIn(uint64_t from, uint64_t to,
                                                       int* samplesPerFrame) {
    uint8_t bytes[kInfoFrameBytes];
    size_t got = data_.Read(from, bytes, sizeof bytes);
    MpegHeader h;
    if (got < 4 || !ParseMpegHeader(BigEndian32(bytes), &h) ||
        from + uint64_t(h.frameLength) != to || !HasInfoFrameTag(bytes, got, h))
        return std::nullopt;
    *samplesPerFrame = h.samplesPerFrame;
    return ParseInfoFrame(bytes, got, h);
}

// faultsTo_ marks how far the container has been asked, so a fault is not reported again with the
// next frame: after a frame that ended at 5000, one that ends at 5417 asks for 5000 to 5417.
void DamageLog::MultiplexFaultsBefore(uint64_t frameOffset, uint64_t frameEnd, double seconds) {
    // From the end of the frame before, or from the start of the stream
    // (after a seek: from this frame's start).
    const uint64_t from = faultsFromNextFrame_ ? std::max(faultsTo_, frameOffset) : faultsTo_;
    faultsFromNextFrame_ = false;
    // This stretch was asked for before; faultsTo_ must not move back.
    if (frameEnd <= from) return;
    for (const ContainerDamage& d : container_.DamageIn(from, frameEnd)) {
        ++faults_;
        Report("damaged data at " + ClockText(seconds) + " (byte " + std::to_string(d.fileOffset) +
               "): " + d.text);
    }
    faultsTo_ = frameEnd;
}

DamageLog::Verdict DamageLog::Frame(const AcceptedHeader& header, double seconds) {
    Verdict verdict;
    MultiplexFaultsBefore(header.offset, header.offset + header.length, seconds);
    // Without expected_, as after a refused header, there is no end to measure a gap from.
    if (expected_ && header.offset > *expected_) {
        uint64_t tagsEnd = TagsEnd(*expected_);
        // Bytes inside a tag can look like a frame header. The return leaves expected_ where it
        // was, so the next frame is again measured from the start of the tags.
        if (header.offset < tagsEnd) {
            verdict.audio = false;
            return verdict;
        }
        // The assignment inside the condition hands the parsed information frame on to the caller
        // in the verdict.
        if (header.offset > tagsEnd &&
            (verdict.passedInformation =
                 InformationFrameIn(tagsEnd, header.offset, &verdict.passedSamplesPerFrame))) {
            messages_.Note(name_ + ": the information frame at byte " +
                           std::to_string(container_.ToFileOffset(tagsEnd)) +
                           " was passed over by the decoder; its part begins after it");
        } else if (header.offset > tagsEnd) {
            uint64_t bytes = header.offset - *expected_;
            ++stretches_;
            skippedBytes_ += bytes;
            std::string text = "damaged data at " + ClockText(seconds) + " (byte " +
                               std::to_string(container_.ToFileOffset(*expected_)) +
                               "): " + std::to_string(bytes) + " bytes skipped";
            // An estimate from the length of the frame before: 1250 bytes after a frame of 417
            // round to 3 frames, which at 1152 samples each and 44100 Hz are about 0.08 s. Less
            // than half a frame rounds to 0 and is not mentioned.
            if (lastLength_ > 0) {
                uint64_t frames = uint64_t(std::llround(double(bytes) / double(lastLength_)));
                if (frames > 0)
                    text += ", about " + std::to_string(frames) +
                            (frames == 1 ? " frame" : " frames") + " (" +
                            ClockText(double(frames) * samplesPerFrame_ / double(sampleRate_)) +
                            ") of audio lost";
            }
            Report(text);
        }
    }
    expected_ = header.offset + header.length;
    lastLength_ = header.length;
    return verdict;
}

// Faults of the multiplex in the frame are reported ahead of it, as they may explain it. With no
// header the end of the frame is unknown, so expected_ is cleared and the next call of Frame
// reports no gap.
void DamageLog::LeftOut(int32_t status, double seconds,
                        const std::optional<AcceptedHeader>& header) {
    ++leftOut_;
    if (header) MultiplexFaultsBefore(header->offset, header->offset + header->length, seconds);
    Report(std::string(status == -1 ? "a frame that could not be decoded"
                                    : "a frame that the decoder refuses") +
           " at " + ClockText(seconds) + " is left out (" + StatusText(status) + ")");
    // The library goes on after the frame, or searches on after a refused
    // header.
    if (header)
        expected_ = header->offset + header->length;
    else
        expected_.reset();
}

// Reads the frame's start again from the stream, at most kCheckedFrameBytes of it. If the check
// cannot be made, nothing is reported: only a definite mismatch counts as a failure.
void DamageLog::CheckWord(const AcceptedHeader& header, double seconds) {
    if (!header.checkWord) return;
    uint8_t bytes[kCheckedFrameBytes];
    size_t got =
        data_.Read(header.offset, bytes, size_t(std::min<uint64_t>(header.length, sizeof bytes)));
    MpegHeader h;
    if (got < 4 || !ParseMpegHeader(BigEndian32(bytes), &h)) return;
    std::optional<bool> matches = CheckWordMatches(bytes, got, h);
    if (!matches || *matches) return;
    ++failedChecks_;
    Report("a frame at " + ClockText(seconds) + " (byte " +
           std::to_string(container_.ToFileOffset(header.offset)) +
           ") fails its error check; it is decoded all the same");
}

// decoded tells whether the audio of the incomplete frame could still be had, and only changes the
// wording.
void DamageLog::CutShort(uint64_t offset, double seconds, bool decoded) {
    cutShort_ = true;
    Report("the stream is truncated at " + ClockText(seconds) + " (byte " +
           std::to_string(container_.ToFileOffset(offset)) + "): its last frame is incomplete" +
           (decoded ? ", but its audio is all there" : " and left out"));
}

// Joins the counters that are not zero with commas, and is empty if nothing was noted. One stretch
// of 1250 bytes and two frames left out give "1 damaged stretch (1250 bytes skipped), 2 frames
// left out".
std::string DamageLog::SummaryText() const {
    std::string text;
    if (stretches_)
        text = std::to_string(stretches_) +
               (stretches_ == 1 ? " damaged stretch" : " damaged stretches") + " (" +
               std::to_string(skippedBytes_) + " bytes skipped)";
    if (leftOut_)
        text += (text.empty() ? "" : ", ") + std::to_string(leftOut_) +
                (leftOut_ == 1 ? " frame left out" : " frames left out");
    if (failedChecks_)
        text += (text.empty() ? "" : ", ") + std::to_string(failedChecks_) +
                (failedChecks_ == 1 ? " frame fails its error check"
                                    : " frames fail their error check");
    // The std::string is needed here, as two character pointers cannot be added.
    if (cutShort_) text += std::string(text.empty() ? "" : ", ") + "the last frame is cut short";
    if (faults_)
        text += (text.empty() ? "" : ", ") + std::to_string(faults_) +
                (faults_ == 1 ? " fault" : " faults") + " of the multiplex (lost or damaged packets)";
    return text;
}

} // namespace zavdecode
