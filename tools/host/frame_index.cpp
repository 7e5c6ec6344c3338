// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/frame_index.h"

#include <algorithm>

namespace zavdecode {

FrameIndex::FrameIndex(AudioData& data, uint64_t firstFrame, uint32_t streamTemplate)
    : data_(data), template_(streamTemplate), scan_(firstFrame) {}

void FrameIndex::Restart(uint64_t offset, bool isFirstFrame) {
    starts_.clear();
    information_.clear();
    scan_ = offset;
    fromFirst_ = isFirstFrame;
    complete_ = truncated_ = false;
}

void FrameIndex::Step() {
    uint8_t b[4];
    MpegHeader h;
    size_t got = data_.Read(scan_, b, 4);
    if (got == 4 && ParseMpegHeader(BigEndian32(b), &h) && StreamTemplate(h.word) == template_) {
        uint8_t last;
        if (data_.Read(scan_ + uint64_t(h.frameLength) - 1, &last, 1) != 1) {
            // The decoder cannot finish this frame either.
            truncated_ = true;
            complete_ = true;
            return;
        }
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
    // frame. The decoder's header search passes over it, and so does this.
    MpegHeader next;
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

} // namespace zavdecode
