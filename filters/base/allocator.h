// SPDX-License-Identifier: BSD-2-Clause
// A memory allocator: a fixed set of buffers of one size, each wrapped in a
// media sample that goes back to the allocator when its last reference is
// released. GetBuffer waits for a free sample, unless the allocator is
// decommitted (VFW_E_NOT_COMMITTED) or asked not to wait (AM_GBF_NOWAIT).
// An output pin uses it when the downstream pin offers no allocator of its
// own, and an input pin offers it upstream.
#pragma once

#include "filters/base/com_object.h"
#include "filters/base/lock.h"
#include "filters/base/media_type.h"

#include <strmif.h>

#include <memory>
#include <vector>

namespace velm {

class MemoryAllocator;

class MediaSample : public IMediaSample {
  public:
    MediaSample(MemoryAllocator& allocator, BYTE* buffer, LONG size);

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetPointer(BYTE** buffer) override;
    STDMETHODIMP_(LONG) GetSize() override;
    STDMETHODIMP GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    STDMETHODIMP SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    STDMETHODIMP IsSyncPoint() override;
    STDMETHODIMP SetSyncPoint(BOOL value) override;
    STDMETHODIMP IsPreroll() override;
    STDMETHODIMP SetPreroll(BOOL value) override;
    STDMETHODIMP_(LONG) GetActualDataLength() override;
    STDMETHODIMP SetActualDataLength(LONG length) override;
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** type) override;
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* type) override;
    STDMETHODIMP IsDiscontinuity() override;
    STDMETHODIMP SetDiscontinuity(BOOL value) override;
    STDMETHODIMP GetMediaTime(LONGLONG* start, LONGLONG* end) override;
    STDMETHODIMP SetMediaTime(LONGLONG* start, LONGLONG* end) override;

    // Ready for its next use: no times, flags or type.
    void Clear();

  private:
    MemoryAllocator& allocator_;
    BYTE* buffer_;
    LONG size_;
    LONG references_ = 0;
    LONG length_ = 0;
    REFERENCE_TIME start_ = 0, end_ = 0;
    bool hasStart_ = false, hasEnd_ = false;
    LONGLONG mediaStart_ = 0, mediaEnd_ = 0;
    bool hasMediaTime_ = false;
    bool syncPoint_ = false, preroll_ = false, discontinuity_ = false;
    std::unique_ptr<MediaType> type_;
};

class MemoryAllocator : public ComObject<IMemAllocator> {
  public:
    MemoryAllocator();

    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request,
                               ALLOCATOR_PROPERTIES* actual) override;
    STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* properties) override;
    STDMETHODIMP Commit() override;
    STDMETHODIMP Decommit() override;
    STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                           DWORD flags) override;
    STDMETHODIMP ReleaseBuffer(IMediaSample* sample) override;

  private:
    friend class MediaSample;
    ~MemoryAllocator() override;
    void* FindInterface(REFIID iid) override;
    // A sample whose last reference went.
    void Return(MediaSample* sample);
    void FreeBuffers();

    CriticalSection lock_;
    HANDLE freeEvent_; // set while a sample is free or the allocator decommitted
    ALLOCATOR_PROPERTIES properties_{};
    bool committed_ = false;
    bool decommitting_ = false;
    std::vector<BYTE> memory_;
    std::vector<std::unique_ptr<MediaSample>> samples_;
    std::vector<MediaSample*> free_;
    LONG outstanding_ = 0;
};

} // namespace velm
