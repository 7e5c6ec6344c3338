// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/frame_index.h"

#include <algorithm>

#include "tools/host/id3_tags.h"

namespace zavhost {

FrameIndex::FrameIndex(AudioData& data, uint64_t firstFrame, uint32_t streamTemplate)
    : data_(data), template_(streamTemplate), scan_(firstFrame) {}

void FrameIndex::Restart(uint64_t offset, bool isFirstFrame) {
    starts_.clear();
    information_.clear();
    formats_.clear();
    scan_ = offset;
    fromFirst_ = isFirstFrame;
    complete_ = truncated_ = false;
}

void FrameIndex::Step() {
    uint8_t b[4];
    MpegHeader h;
    size_t got = data_.Read(scan_, b, 4);
    bool frame = got == 4 && ParseMpegHeader(BigEndian32(b), &h);
    // A frame of another format begins a stretch of its own when the frame
    // after it confirms it (as where a file of another rate was joined).
    if (frame && StreamTemplate(h.word) != template_) {
        MpegHeader confirmed;
        frame = ConfirmedFrameAt(data_, scan_, StreamTemplate(h.word), &confirmed);
        if (frame) template_ = StreamTemplate(h.word);
    }
    if (frame) {
        uint8_t last;
        if (data_.Read(scan_ + uint64_t(h.frameLength) - 1, &last, 1) != 1) {
            // The decoder may not finish this frame either.
            truncated_ = true;
            cutFrame_ = scan_;
            complete_ = true;
            return;
        }
        if (formats_.empty() || StreamTemplate(formats_.back().header.word) != template_)
            formats_.push_back({starts_.size(), scan_, h});
        starts_.push_back(scan_);
        if (!NoteInformationFrame(scan_, h) && scan_ >= statisticsFrom_) {
            ++framesCounted_;
            frameBytes_ += uint64_t(h.frameLength);
            minBitRate_ = minBitRate_ ? std::min(minBitRate_, h.bitRate) : h.bitRate;
            maxBitRate_ = std::max(maxBitRate_, h.bitRate);
        }
        scan_ += uint64_t(h.frameLength);
        return;
    }
    if (got < 4) {
        complete_ = true;
        return;
    }
    // Something other than a frame: junk, a tag in the middle, a damaged
    // frame. Tags between joined parts are stepped over, and a frame of any
    // format may follow them; past anything else the decoder's header search
    // goes on to the next frame of the stream's format, and so does this.
    MpegHeader next;
    uint64_t afterTags = scan_;
    if (data_.MayHaveTags()) {
        const uint64_t end = data_.End().value_or(UINT64_MAX);
        TagKind kind;
        while (uint64_t length = TagLengthAt(data_.Bytes(), afterTags, end, &kind))
            afterTags += length;
    }
    if (afterTags > scan_ && ConfirmedFrameAt(data_, afterTags, 0, &next)) {
        skippedBytes_ += afterTags - scan_;
        scan_ = afterTags;
        return;
    }
    std::optional<uint64_t> found =
        FindConfirmedFrame(data_, scan_ + 1, UINT64_MAX - scan_ - 1, template_, &next);
    if (!found) {
        complete_ = true;
        return;
    }
    skippedBytes_ += *found - scan_;
    scan_ = *found;
}

bool FrameIndex::NoteInformationFrame(uint64_t offset, const MpegHeader& h) {
    if (h.layer != 3) return false;
    uint8_t probe[kInfoTagProbeBytes];
    size_t got = data_.Read(offset, probe, sizeof probe);
    if (!HasInfoFrameTag(probe, got, h)) return false;
    uint8_t frame[kInfoFrameBytes];
    got = data_.Read(offset, frame, sizeof frame);
    std::optional<InfoFrame> info = ParseInfoFrame(frame, got, h);
    if (!info) return false;
    information_.push_back({starts_.size() - 1, offset, std::move(*info)});
    return true;
}

const FrameIndex::InformationFrame* FrameIndex::InformationFrameBetween(uint64_t after,
                                                                        uint64_t upTo) {
    while (!complete_ && starts_.size() <= upTo) Step();
    for (const InformationFrame& f : information_)
        if (f.frame > after && f.frame <= upTo) return &f;
    return nullptr;
}

void FrameIndex::ExtendTo(uint64_t offset) {
    while (!complete_ && scan_ < offset) Step();
}

uint64_t FrameIndex::FramesBefore(uint64_t offset) {
    ExtendTo(offset);
    return uint64_t(std::lower_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
}

std::optional<uint64_t> FrameIndex::FrameStart(uint64_t k) {
    while (!complete_ && starts_.size() <= k) Step();
    if (k < starts_.size()) return starts_[k];
    return {};
}

std::optional<uint64_t> FrameIndex::FirstStartAtOrAfter(uint64_t offset) {
    while (!complete_ && (starts_.empty() || starts_.back() < offset)) Step();
    auto it = std::lower_bound(starts_.begin(), starts_.end(), offset);
    if (it == starts_.end()) return {};
    return *it;
}

} // namespace zavhost
