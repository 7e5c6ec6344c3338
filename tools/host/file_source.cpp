// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/file_source.h"

#include <algorithm>
#include <cmath>

namespace zavhost {

// Serves the selected stream to the library in sequential deliveries and converts between stream
// offsets and the library's absolute, rate and time positions. Position queries start from
// deliveryStart_ plus what the decoder has consumed. Position changes run the other way: the
// measure becomes an offset, Land moves it to a frame start and MoveTo makes the next Read begin
// there. The frame index is shared by reading, landing and exact timing. OpenTrack must have
// succeeded before anything that uses track_.
FileSource::FileSource(Container& input, SeekMode mode) : input_(input), mode_(mode) {}

bool FileSource::OpenTrack(std::string* error) {
    std::unique_ptr<AudioTrack> track =
        AudioTrack::Open(input_.Payload(), input_.MayHaveTags(), error);
    // The members are still untouched here, so a failed open keeps the previous track and
    // position; SelectStream relies on this.
    if (!track) return false;
    track_ = std::move(track);
    deliveryStart_ = next_ = track_->FirstFrame();
    return true;
}

uint64_t FileSource::PositionOf(int32_t consumed) const {
    // Signed arithmetic, because consumed may be negative: a delivery starting at 1000 with
    // consumed -1200 gives -200, reported as 0.
    int64_t p = int64_t(deliveryStart_) + consumed;
    return p < 0 ? 0 : uint64_t(p);
}

double FileSource::TimeAt(uint64_t offset) {
    AudioTrack& t = *track_;
    // Frame counts give a time only while the index numbers frames from the first one; otherwise
    // the estimates below apply.
    if (mode_ == SeekMode::kExact && t.Index().CountsFromFirst())
        return double(t.Index().FramesBefore(offset)) * t.FrameSeconds();
    double relative = offset > t.FirstFrame() ? double(offset - t.FirstFrame()) : 0.0;
    const std::optional<InfoFrame>& info = t.Info();
    if (info && !info->toc.Empty() && info->bytes && info->frames && *info->bytes > 0) {
        // The extra frame is the information frame itself, which the time measure includes.
        double total = double(*info->frames + 1) * t.FrameSeconds();
        return info->toc.TimeFractionAt(relative / *info->bytes) * total;
    }
    int bitRate = reportedBitRate_ > 0 ? reportedBitRate_ : t.FirstHeader().bitRate;
    // Bytes to bits over bits per second: 16000 bytes at 128000 bit/s are 1 second.
    return relative * 8.0 / bitRate;
}

uint64_t FileSource::OffsetForTime(double seconds) {
    AudioTrack& t = *track_;
    // Written as a negation so that NaN becomes 0 as well as negative times.
    if (!(seconds > 0)) seconds = 0;
    if (mode_ == SeekMode::kExact) {
        // Times that the host computes from frame numbers are exact multiples
        // but for rounding; the small allowance keeps them on their frame.
        double frames = std::floor(seconds / t.FrameSeconds() + 1e-7);
        // The cap keeps the conversion to an integer defined for huge or infinite times.
        uint64_t k = frames > 1e15 ? uint64_t(1e15) : uint64_t(frames);
        if (!t.Index().CountsFromFirst()) t.Index().Restart(t.FirstFrame(), true);
        std::optional<uint64_t> start = t.Index().FrameStart(k);
        // A time beyond the last frame maps to the end of the data, or to UINT64_MAX while the end
        // is unknown.
        return start ? *start : t.Data().End().value_or(UINT64_MAX);
    }
    const std::optional<InfoFrame>& info = t.Info();
    double bytes;
    if (info && !info->toc.Empty() && info->bytes && info->frames && *info->bytes > 0) {
        double total = double(*info->frames + 1) * t.FrameSeconds();
        // The inverse of the table lookup in TimeAt; both must use the same total, or setting a
        // time and reading it back would disagree.
        bytes = info->toc.ByteFractionAt(seconds / total) * *info->bytes;
    } else {
        int bitRate = reportedBitRate_ > 0 ? reportedBitRate_ : t.FirstHeader().bitRate;
        bytes = seconds * bitRate / 8.0;
    }
    return t.FirstFrame() + uint64_t(std::min(bytes, 1e15));
}

uint64_t FileSource::Land(uint64_t offset) {
    AudioTrack& t = *track_;
    uint64_t end = t.Data().End().value_or(UINT64_MAX);
    // The first frame is a known start, so no search is needed and the index can count from it
    // again, even in estimate mode.
    if (offset <= t.FirstFrame()) {
        if (!t.Index().CountsFromFirst()) t.Index().Restart(t.FirstFrame(), true);
        return t.FirstFrame();
    }
    if (mode_ == SeekMode::kExact) {
        if (!t.Index().CountsFromFirst()) t.Index().Restart(t.FirstFrame(), true);
        return t.Index().FirstStartAtOrAfter(offset).value_or(end);
    }
    MpegHeader h;
    // The search limit is the largest that cannot overflow when added to offset. The template
    // built from the first header restricts matches to frames that fit this stream.
    std::optional<uint64_t> frame = FindConfirmedFrame(t.Data(), offset, UINT64_MAX - offset,
                                                       StreamTemplate(t.FirstHeader().word), &h);
    if (!frame) return end;
    // The number of the frame found is unknown, so the index restarts without claiming to count
    // from the first frame.
    t.Index().Restart(*frame, false);
    return *frame;
}

bool FileSource::MoveTo(uint64_t offset) {
    AudioTrack& t = *track_;
    // A pipe cannot go back further than what it still holds.
    uint8_t probe;
    // One byte is read to learn whether the target is still available. Offsets at or past the end
    // skip this, so moving to the end succeeds.
    if (offset < t.Data().End().value_or(UINT64_MAX) && t.Data().Read(offset, &probe, 1) != 1)
        return false;
    // Setting both makes PositionOf(0) report the new place even before the next Read.
    deliveryStart_ = next_ = offset;
    return true;
}

int32_t FileSource::SelectStream(int libraryId) {
    selectionError_.clear();
    int previous = input_.Selected();
    std::optional<int> identifier = input_.IdentifierOfLibraryId(libraryId);
    // Selecting the current stream again succeeds without moving the read position.
    if (identifier == previous) return 0;
    if (!identifier || !input_.Select(*identifier)) {
        selectionError_ = "no such stream";
        return ZAV_STATUS_NOT_READY;
    }
    std::string error;
    if (!OpenTrack(&error)) {
        // track_ still belongs to the previous stream, so the container's selection has to go back
        // to match it.
        input_.Select(previous);
        selectionError_ = error;
        return ZAV_STATUS_NOT_READY;
    }
    return 0;
}

int32_t FileSource::Read(void*, void* destination, int32_t* count) {
    int32_t want = std::clamp<int32_t>(*count, 0, ZAV_READ_SIZE);
    size_t got = track_->Data().Read(next_, static_cast<uint8_t*>(destination), size_t(want));
    // Must precede the advance: with next_ at 417 and 32768 bytes read, the delivery starts at 417
    // and the next at 33185.
    deliveryStart_ = next_;
    next_ += got;
    *count = int32_t(got);
    // Keeping the index level with the deliveries costs one header per frame
    // and lets a pipe be indexed without reading it twice.
    track_->Index().ExtendTo(next_);
    return 0;
}

int32_t FileSource::Information(AudioSourceInfo* info) {
    std::vector<StreamEntry> streams;
    for (const StreamEntry& e : input_.Streams())
        if (e.libraryId) streams.push_back(e); // what the library can select
    info->streamType = 1;
    // Without an entries array the room is 0, so nothing is written and the status says whether
    // streams exist.
    int32_t room = info->entries ? std::max<int32_t>(info->capacity, 0) : 0;
    int32_t n = std::min<int32_t>(room, int32_t(streams.size()));
    for (int32_t i = 0; i < n; ++i) {
        info->entries[i].identifier = streams[size_t(i)].libraryId;
        info->entries[i].reserved = 0;
        info->entries[i].kind = streams[size_t(i)].kind;
    }
    info->entryCount = n;
    // With three selectable streams and capacity 2, two are written and the status reports the
    // list as incomplete.
    return size_t(n) < streams.size() ? ZAV_STATUS_INFO_INCOMPLETE : 0;
}

int32_t FileSource::GetAbsPosition(void*, int32_t consumed, AudioAbsPosition* out) {
    uint64_t p = PositionOf(consumed);
    out->words[0] = int32_t(uint32_t(p));
    out->words[1] = int32_t(uint32_t(p >> 32));
    out->words[2] = input_.LibraryIdOf(input_.Selected());
    return 0;
}

int32_t FileSource::SetAbsPosition(void*, const AudioAbsPosition* position) {
    // A third word of 0 names no stream and is accepted for the current one; a position from
    // another stream is refused.
    if (position->words[2] != 0 && position->words[2] != input_.LibraryIdOf(input_.Selected()))
        return ZAV_STATUS_SET_POSITION_REFUSED;
    // Going through uint32_t prevents sign extension: a low word of -1 would otherwise set the
    // upper 32 bits too.
    uint64_t p = uint64_t(uint32_t(position->words[0])) | uint64_t(uint32_t(position->words[1]))
                                                              << 32;
    return MoveTo(Land(p)) ? 0 : ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t FileSource::GetRatePosition(void*, int32_t consumed, double* out) {
    *out = double(input_.ToFileOffset(PositionOf(consumed)));
    return 0;
}

int32_t FileSource::SetRatePosition(void*, const double* position) {
    double v = *position;
    // The comparison sends NaN and negative values to 0, and the cap keeps the conversion in
    // range.
    uint64_t fileOffset = v > 0 ? uint64_t(std::min(v, 1e15)) : 0;
    return MoveTo(Land(input_.FromFileOffset(fileOffset))) ? 0 : ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t FileSource::GetTimePosition(void*, int32_t consumed, double* out) {
    // A probe answers a single query: it stores the position, returns time 0 and switches itself
    // off, so the next query gets a real time.
    if (probing_) {
        probing_ = false;
        probed_ = PositionOf(consumed);
        *out = 0;
        return 0;
    }
    *out = TimeAt(PositionOf(consumed));
    return 0;
}

int32_t FileSource::SetTimePosition(void*, const double* seconds) {
    // OffsetForTime would turn NaN into 0 and jump to the start, so it is refused here.
    if (std::isnan(*seconds)) return ZAV_STATUS_SET_POSITION_REFUSED;
    return MoveTo(Land(OffsetForTime(*seconds))) ? 0 : ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t FileSource::Query(void*, int32_t code, void* value) {
    if (code != ZAV_REQUEST_SELECT_STREAM || !value) return ZAV_STATUS_NOT_SUPPORTED;
    *static_cast<int32_t*>(value) = input_.LibraryIdOf(input_.Selected());
    return 0;
}

int32_t FileSource::Request(void*, int32_t code, void* value) {
    if (!value) return ZAV_STATUS_INVALID_ARGUMENT;
    if (code == ZAV_REQUEST_BIT_RATE) {
        // Used by the bit rate estimates from now on; a value of 0 or less makes them fall back to
        // the first header's rate.
        reportedBitRate_ = *static_cast<int32_t*>(value);
        return 0;
    }
    if (code == ZAV_REQUEST_SELECT_STREAM) return SelectStream(*static_cast<int32_t*>(value));
    return ZAV_STATUS_NOT_SUPPORTED;
}

int32_t FileSource::OpenClose(void** handleCell, int32_t mode) {
    if (mode == ZAV_SOURCE_OPEN) {
        if (handleCell) *handleCell = this;
        connected_ = true;
        return 0;
    }
    if (mode == ZAV_SOURCE_CLOSE) {
        // Closing leaves the track and read position alone, so a later open continues from the
        // same place.
        connected_ = false;
        return 0;
    }
    return ZAV_STATUS_INVALID_ARGUMENT;
}

} // namespace zavhost
