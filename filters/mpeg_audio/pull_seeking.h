// SPDX-License-Identifier: BSD-2-Clause
// IMediaSeeking in pull mode, where the filter itself is the one that
// knows the stream: positions in MEDIA_TIME (100 ns) or SAMPLE (sample
// frames of the output), the duration of the output (gapless when trimmed),
// the current and stop positions. A change of position goes to the filter,
// which moves the stream (Reposition). The output pin answers IMediaSeeking with it.
#pragma once

#include "filters/base/lock.h"

#include <strmif.h>
#include <uuids.h>

#include <cstdint>
#include <functional>

namespace velm {

// REFERENCE_TIME's units (100 ns) in a second.
constexpr LONGLONG kUnitsPerSecond = 10000000;

class PullSeeking {
  public:
    // start: the first output sample wanted; stop: the first not wanted.
    using Reposition = std::function<HRESULT(uint64_t start, uint64_t stop)>;

    PullSeeking() = default;
    void Configure(int sampleRate, uint64_t durationSamples, Reposition reposition);
    // The output has reached this sample (for GetCurrentPosition).
    void NoteOutputPosition(uint64_t sample);
    uint64_t StopSample();
    // The first output sample not to deliver: none while the stop position
    // is at the duration, since the stream may hold more than the frame
    // walk counted (a joined part at another sample rate).
    uint64_t DeliveryEnd();

    HRESULT GetCapabilities(DWORD* capabilities);
    HRESULT CheckCapabilities(DWORD* capabilities);
    HRESULT IsFormatSupported(const GUID* format);
    HRESULT QueryPreferredFormat(GUID* format);
    HRESULT GetTimeFormat(GUID* format);
    HRESULT IsUsingTimeFormat(const GUID* format);
    HRESULT SetTimeFormat(const GUID* format);
    HRESULT GetDuration(LONGLONG* duration);
    HRESULT GetStopPosition(LONGLONG* stop);
    HRESULT GetCurrentPosition(LONGLONG* current);
    HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                              const GUID* sourceFormat);
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags);
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop);
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest);
    HRESULT SetRate(double rate);
    HRESULT GetRate(double* rate);
    HRESULT GetPreroll(LONGLONG* preroll);

  private:
    // Between the time format in use and sample frames.
    uint64_t ToSamples(LONGLONG value) const;
    LONGLONG FromSamples(uint64_t samples) const;
    bool Convert(LONGLONG* target, const GUID& to, LONGLONG source, const GUID& from) const;

    CriticalSection lock_;
    GUID format_ = TIME_FORMAT_MEDIA_TIME;
    int rate_ = 0;
    uint64_t duration_ = 0;
    uint64_t current_ = 0;
    uint64_t stop_ = 0;
    Reposition reposition_;
};

} // namespace velm
