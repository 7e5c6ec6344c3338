// SPDX-License-Identifier: BSD-2-Clause
#include "filters/mpeg_audio/pull_source.h"

#include <algorithm>
#include <cmath>

namespace velm {

namespace {
// Feeds a track's bytes to the library and answers its position calls. Read advances next_ and
// leaves deliveryStart_ at the place where the latest delivery began, because the library's
// consumed counts are measured from there. A set that is accepted puts both on one offset, so a
// position asked for before the next read already starts from the new place. Byte offsets are
// moved to a frame start by Land, while times go through the frame index, which Read extends as
// the data passes.
constexpr int32_t kStreamIdentifier = 0x1C0; // MPEG audio stream 0
}

std::unique_ptr<PullSource> PullSource::Open(zavdecode::ByteStream& bytes, std::string* error) {
    std::unique_ptr<zavdecode::AudioTrack> track = zavdecode::AudioTrack::Open(bytes, true, error);
    if (!track) return nullptr;
    return std::unique_ptr<PullSource>(new PullSource(std::move(track)));
}

PullSource::PullSource(std::unique_ptr<zavdecode::AudioTrack> track) : track_(std::move(track)) {
    deliveryStart_ = next_ = track_->FirstFrame();
}

// The sum is signed so that a negative consumed count can reach back before the delivery: 32768
// with -100 gives 32668. Below the start of the data it stops at 0.
uint64_t PullSource::PositionOf(int32_t consumed) const {
    const int64_t at = int64_t(deliveryStart_) + consumed;
    return at < 0 ? 0 : uint64_t(at);
}

uint64_t PullSource::Land(uint64_t offset) {
    zavdecode::FrameIndex& index = track_->Index();
    if (offset <= track_->FirstFrame()) return track_->FirstFrame();
    // With no such frame the end of the data is taken, and with no known end the offset stands as
    // it is.
    return index.FirstStartAtOrAfter(offset).value_or(track_->Data().End().value_or(offset));
}

int32_t PullSource::Read(void*, void* destination, int32_t* count) {
    const int32_t want = std::clamp<int32_t>(*count, 0, ZAV_READ_SIZE);
    const size_t got = track_->Data().Read(next_, static_cast<uint8_t*>(destination), size_t(want));
    deliveryStart_ = next_;
    next_ += got;
    *count = int32_t(got);
    track_->Index().ExtendTo(next_);
    return 0;
}

int32_t PullSource::Information(AudioSourceInfo* info) {
    info->streamType = 1;
    if (info->entries != nullptr && info->capacity > 0) {
        info->entries[0].identifier = kStreamIdentifier;
        info->entries[0].reserved = 0;
        info->entries[0].kind = 2;
        info->entryCount = 1;
    } else {
        info->entryCount = 0;
    }
    return 0;
}

int32_t PullSource::GetAbsPosition(void*, int32_t consumed, AudioAbsPosition* out) {
    const uint64_t at = PositionOf(consumed);
    out->words[0] = int32_t(uint32_t(at));
    out->words[1] = int32_t(uint32_t(at >> 32));
    out->words[2] = kStreamIdentifier;
    return 0;
}

int32_t PullSource::SetAbsPosition(void*, const AudioAbsPosition* position) {
    // The casts to uint32_t stop sign extension: offset 0x180000000 travels as a negative low word
    // and 1, and without the cast that low word would fill the upper half with ones.
    const uint64_t at =
        uint64_t(uint32_t(position->words[0])) | uint64_t(uint32_t(position->words[1])) << 32;
    deliveryStart_ = next_ = Land(at);
    return 0;
}

int32_t PullSource::GetRatePosition(void*, int32_t consumed, double* out) {
    *out = double(PositionOf(consumed));
    return 0;
}

int32_t PullSource::SetRatePosition(void*, const double* position) {
    // A NaN fails the comparison and becomes 0; the cap keeps the conversion to uint64_t in range.
    const double at = *position > 0 ? std::min(*position, 1e15) : 0;
    deliveryStart_ = next_ = Land(uint64_t(at));
    return 0;
}

int32_t PullSource::GetTimePosition(void*, int32_t consumed, double* out) {
    // The probe serves one query: it notes the place, answers 0 as the time and clears itself, so
    // the next query gets a real time.
    if (probing_) {
        probing_ = false;
        probed_ = PositionOf(consumed);
        *out = 0;
        return 0;
    }
    *out = double(track_->Index().FramesBefore(PositionOf(consumed))) * FrameSeconds();
    return 0;
}

int32_t PullSource::SetTimePosition(void*, const double* seconds) {
    if (std::isnan(*seconds)) return ZAV_STATUS_SET_POSITION_REFUSED;
    // Times computed from frame numbers are exact multiples but for
    // rounding; the small allowance keeps them on their frame.
    const double frames = std::floor(std::max(*seconds, 0.0) / FrameSeconds() + 1e-7);
    const uint64_t k = frames > 1e15 ? uint64_t(1e15) : uint64_t(frames);
    const std::optional<uint64_t> start = track_->Index().FrameStart(k);
    // A time past the last frame goes to the end of the data, or stays at next_ if the end is not
    // known.
    deliveryStart_ = next_ = start ? *start : track_->Data().End().value_or(next_);
    return 0;
}

int32_t PullSource::Query(void*, int32_t code, void* value) {
    if (code != ZAV_REQUEST_SELECT_STREAM || value == nullptr) return ZAV_STATUS_NOT_SUPPORTED;
    *static_cast<int32_t*>(value) = kStreamIdentifier;
    return 0;
}

int32_t PullSource::Request(void*, int32_t code, void* value) {
    if (value == nullptr) return ZAV_STATUS_INVALID_ARGUMENT;
    if (code == ZAV_REQUEST_BIT_RATE) return 0;
    if (code == ZAV_REQUEST_SELECT_STREAM)
        return *static_cast<int32_t*>(value) == kStreamIdentifier ? 0 : ZAV_STATUS_NOT_READY;
    return ZAV_STATUS_NOT_SUPPORTED;
}

int32_t PullSource::OpenClose(void** handleCell, int32_t mode) {
    if (mode == ZAV_SOURCE_OPEN && handleCell != nullptr) *handleCell = this;
    return mode == ZAV_SOURCE_OPEN || mode == ZAV_SOURCE_CLOSE ? 0 : ZAV_STATUS_INVALID_ARGUMENT;
}

} // namespace velm
