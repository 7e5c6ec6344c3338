// SPDX-License-Identifier: BSD-2-Clause
#include "filters/mpeg_audio/pull_seeking.h"

#include <uuids.h>
#include <vfwmsgs.h>

#include <algorithm>

namespace velm {
namespace {

// Keeps a file's play range as sample counts (current position, stop and duration) and answers
// IMediaSeeking from them. Callers' values pass through ToSamples on the way in and FromSamples on
// the way out, so a change of time format does not alter the range. SetPositions clamps a request,
// stores it and hands a new start to the callback given to Configure. The streaming side reports
// its progress through NoteOutputPosition. Since that runs on another thread than the seeking
// calls, lock_ guards the shared state.
bool IsKnownFormat(const GUID& format) {
    return IsEqualGUID(format, TIME_FORMAT_MEDIA_TIME) || IsEqualGUID(format, TIME_FORMAT_SAMPLE);
}

} // namespace

// Starts over with the whole file as the range; a time format set earlier is kept.
void PullSeeking::Configure(int sampleRate, uint64_t durationSamples, Reposition reposition) {
    Hold hold(lock_);
    rate_ = sampleRate;
    duration_ = durationSamples;
    current_ = 0;
    stop_ = durationSamples;
    reposition_ = std::move(reposition);
}

void PullSeeking::NoteOutputPosition(uint64_t sample) {
    Hold hold(lock_);
    current_ = sample;
}

uint64_t PullSeeking::StopSample() {
    Hold hold(lock_);
    return stop_;
}

uint64_t PullSeeking::DeliveryEnd() {
    Hold hold(lock_);
    // A stop at or past the duration means no limit, so nothing is cut if the audio runs longer
    // than the duration says. With a duration of 100000, a stop of 100000 gives UINT64_MAX and one
    // of 90000 gives 90000.
    return stop_ >= duration_ ? UINT64_MAX : stop_;
}

// Like FromSamples and Convert, this reads format_ and rate_ without locking: the caller holds
// lock_. Zero and negative values become sample 0.
uint64_t PullSeeking::ToSamples(LONGLONG value) const {
    if (value <= 0) return 0;
    if (IsEqualGUID(format_, TIME_FORMAT_SAMPLE)) return uint64_t(value);
    // To the nearest sample: 2.000 s at 44100 Hz is sample 88200.
    return uint64_t((value * rate_ + kUnitsPerSecond / 2) / kUnitsPerSecond);
}

// Truncates, which the rounding in ToSamples makes up for: at 44100 Hz sample 1 is 226 units, and
// (226 * 44100 + 5000000) / 10000000 is 1 again.
LONGLONG PullSeeking::FromSamples(uint64_t samples) const {
    if (IsEqualGUID(format_, TIME_FORMAT_SAMPLE)) return LONGLONG(samples);
    return rate_ > 0 ? LONGLONG(samples) * kUnitsPerSecond / rate_ : 0;
}

bool PullSeeking::Convert(LONGLONG* target, const GUID& to, LONGLONG source,
                          const GUID& from) const {
    // On failure *target is left untouched; a rate of 0 is refused because the last branch divides
    // by it.
    if (!IsKnownFormat(to) || !IsKnownFormat(from) || rate_ <= 0) return false;
    if (IsEqualGUID(to, from)) {
        *target = source;
    } else if (IsEqualGUID(to, TIME_FORMAT_SAMPLE)) {
        *target = (source * rate_ + kUnitsPerSecond / 2) / kUnitsPerSecond;
    } else {
        *target = source * kUnitsPerSecond / rate_;
    }
    return true;
}

HRESULT PullSeeking::GetCapabilities(DWORD* capabilities) {
    if (capabilities == nullptr) return E_POINTER;
    *capabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                    AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetCurrentPos |
                    AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    return S_OK;
}

HRESULT PullSeeking::CheckCapabilities(DWORD* capabilities) {
    if (capabilities == nullptr) return E_POINTER;
    DWORD ours = 0;
    GetCapabilities(&ours);
    const DWORD asked = *capabilities;
    *capabilities &= ours;
    // S_OK if everything asked for is there, S_FALSE if only a part is, E_FAIL if nothing is; the
    // caller's mask has been cut down to what is there.
    if (*capabilities == asked) return S_OK;
    return *capabilities != 0 ? S_FALSE : E_FAIL;
}

HRESULT PullSeeking::IsFormatSupported(const GUID* format) {
    if (format == nullptr) return E_POINTER;
    return IsKnownFormat(*format) ? S_OK : S_FALSE;
}

HRESULT PullSeeking::QueryPreferredFormat(GUID* format) {
    if (format == nullptr) return E_POINTER;
    *format = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}

HRESULT PullSeeking::GetTimeFormat(GUID* format) {
    if (format == nullptr) return E_POINTER;
    Hold hold(lock_);
    *format = format_;
    return S_OK;
}

HRESULT PullSeeking::IsUsingTimeFormat(const GUID* format) {
    if (format == nullptr) return E_POINTER;
    Hold hold(lock_);
    return IsEqualGUID(*format, format_) ? S_OK : S_FALSE;
}

HRESULT PullSeeking::SetTimeFormat(const GUID* format) {
    if (format == nullptr) return E_POINTER;
    if (!IsKnownFormat(*format)) return E_INVALIDARG;
    Hold hold(lock_);
    format_ = *format;
    return S_OK;
}

HRESULT PullSeeking::GetDuration(LONGLONG* duration) {
    if (duration == nullptr) return E_POINTER;
    Hold hold(lock_);
    *duration = FromSamples(duration_);
    return S_OK;
}

HRESULT PullSeeking::GetStopPosition(LONGLONG* stop) {
    if (stop == nullptr) return E_POINTER;
    Hold hold(lock_);
    *stop = FromSamples(stop_);
    return S_OK;
}

HRESULT PullSeeking::GetCurrentPosition(LONGLONG* current) {
    if (current == nullptr) return E_POINTER;
    Hold hold(lock_);
    *current = FromSamples(current_);
    return S_OK;
}

HRESULT PullSeeking::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                       const GUID* sourceFormat) {
    if (target == nullptr) return E_POINTER;
    Hold hold(lock_);
    // A null format pointer stands for the format in use; the reference to format_ needs lock_
    // held until Convert is done.
    const GUID& to = targetFormat != nullptr ? *targetFormat : format_;
    const GUID& from = sourceFormat != nullptr ? *sourceFormat : format_;
    return Convert(target, to, source, from) ? S_OK : E_INVALIDARG;
}

HRESULT PullSeeking::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                  DWORD stopFlags) {
    Reposition reposition;
    uint64_t start = 0, end = 0;
    {
        Hold hold(lock_);
        const DWORD currentHow = currentFlags & AM_SEEKING_PositioningBitsMask;
        const DWORD stopHow = stopFlags & AM_SEEKING_PositioningBitsMask;
        // Tested before anything is stored, so a call that fails here leaves the range as it was.
        if ((currentHow != AM_SEEKING_NoPositioning && current == nullptr) ||
            (stopHow != AM_SEEKING_NoPositioning && stop == nullptr))
            return E_POINTER;
        start = current_;
        if (currentHow == AM_SEEKING_AbsolutePositioning)
            start = ToSamples(*current);
        else if (currentHow == AM_SEEKING_RelativePositioning)
            start = ToSamples(FromSamples(current_) + *current);
        // Worked out after start, because an incremental stop counts from the new start: at 44100
        // Hz, a start of 88200 (2 s) plus 30000000 units is 50000000 units, sample 220500.
        end = stop_;
        if (stopHow == AM_SEEKING_AbsolutePositioning)
            end = ToSamples(*stop);
        else if (stopHow == AM_SEEKING_RelativePositioning)
            end = ToSamples(FromSamples(stop_) + *stop);
        else if (stopHow == AM_SEEKING_IncrementalPositioning)
            end = ToSamples(FromSamples(start) + *stop);
        // Keeps start <= end <= duration. With a duration of 100000, a start of 120000 and a stop
        // of 50000 both become 100000, an empty range.
        start = std::min(start, duration_);
        end = std::min(std::max(end, start), duration_);
        if (currentHow != AM_SEEKING_NoPositioning && (currentFlags & AM_SEEKING_ReturnTime))
            *current = FromSamples(start);
        if (stopHow != AM_SEEKING_NoPositioning && (stopFlags & AM_SEEKING_ReturnTime))
            *stop = FromSamples(end);
        stop_ = end;
        // A new stop alone does not call the reposition; StopSample and DeliveryEnd go by it from
        // now on.
        if (currentHow == AM_SEEKING_NoPositioning) return S_OK;
        // Set before the reposition runs, so that a query made meanwhile already gets the new
        // start.
        current_ = start;
        reposition = reposition_;
    }
    // Outside the lock: the reposition stops and restarts the stream, whose
    // thread notes its position here.
    return reposition ? reposition(start, end) : S_OK;
}

HRESULT PullSeeking::GetPositions(LONGLONG* current, LONGLONG* stop) {
    // One hold for both values, so that the pair cannot mix the ranges of two seeks.
    Hold hold(lock_);
    if (current != nullptr) *current = FromSamples(current_);
    if (stop != nullptr) *stop = FromSamples(stop_);
    return S_OK;
}

HRESULT PullSeeking::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    Hold hold(lock_);
    if (earliest != nullptr) *earliest = 0;
    if (latest != nullptr) *latest = FromSamples(duration_);
    return S_OK;
}

HRESULT PullSeeking::SetRate(double rate) {
    // Only normal speed is accepted, which is what lets GetRate answer with a constant.
    return rate == 1.0 ? S_OK : E_INVALIDARG;
}

HRESULT PullSeeking::GetRate(double* rate) {
    if (rate == nullptr) return E_POINTER;
    *rate = 1.0;
    return S_OK;
}

HRESULT PullSeeking::GetPreroll(LONGLONG* preroll) {
    if (preroll == nullptr) return E_POINTER;
    *preroll = 0;
    return S_OK;
}

} // namespace velm
