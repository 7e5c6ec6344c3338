// SPDX-License-Identifier: BSD-2-Clause
#include "filters/base/allocator.h"

#include <vfwmsgs.h>

#include <algorithm>

namespace velm {

// Hands out a fixed pool of media samples over one block of memory and takes each back when its
// last reference goes. SetProperties sets the layout, Commit builds the block and the samples,
// GetBuffer takes a sample from free_, and MediaSample::Release puts it back through Return.
// Decommit stops the handing out at once, but the block is freed only when outstanding_ is zero.
// lock_ guards the pool; a sample's own fields, apart from its interlocked reference count, have
// no lock.
MediaSample::MediaSample(MemoryAllocator& allocator, BYTE* buffer, LONG size)
    : allocator_(allocator), buffer_(buffer), size_(size) {}

void MediaSample::Clear() {
    length_ = 0;
    // The old times stay in their fields; these flags decide whether the getters report them.
    hasStart_ = hasEnd_ = hasMediaTime_ = false;
    syncPoint_ = preroll_ = discontinuity_ = false;
    type_.reset();
}

STDMETHODIMP MediaSample::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMediaSample)) {
        *object = static_cast<IMediaSample*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) MediaSample::AddRef() {
    return InterlockedIncrement(&references_);
}

STDMETHODIMP_(ULONG) MediaSample::Release() {
    const LONG left = InterlockedDecrement(&references_);
    // The sample is not deleted here, since samples_ owns it. Return can destroy it, though, when
    // it is the last one out after Decommit, so only the local count may be used afterwards.
    if (left == 0) allocator_.Return(this);
    return left;
}

STDMETHODIMP MediaSample::GetPointer(BYTE** buffer) {
    if (buffer == nullptr) return E_POINTER;
    *buffer = buffer_;
    return S_OK;
}

STDMETHODIMP_(LONG) MediaSample::GetSize() {
    return size_;
}

STDMETHODIMP MediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
    if (start == nullptr || end == nullptr) return E_POINTER;
    if (!hasStart_) return VFW_E_SAMPLE_TIME_NOT_SET;
    *start = start_;
    // A start without an end is reported as one unit long: start 400000 gives end 400001, with a
    // success code that tells the two cases apart.
    if (!hasEnd_) {
        *end = start_ + 1;
        return VFW_S_NO_STOP_TIME;
    }
    *end = end_;
    return S_OK;
}

STDMETHODIMP MediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
    hasStart_ = start != nullptr;
    // An end counts only together with a start, so a null start clears both.
    hasEnd_ = start != nullptr && end != nullptr;
    if (start != nullptr) start_ = *start;
    if (end != nullptr) end_ = *end;
    return S_OK;
}

STDMETHODIMP MediaSample::IsSyncPoint() {
    return syncPoint_ ? S_OK : S_FALSE;
}

STDMETHODIMP MediaSample::SetSyncPoint(BOOL value) {
    syncPoint_ = value != FALSE;
    return S_OK;
}

STDMETHODIMP MediaSample::IsPreroll() {
    return preroll_ ? S_OK : S_FALSE;
}

STDMETHODIMP MediaSample::SetPreroll(BOOL value) {
    preroll_ = value != FALSE;
    return S_OK;
}

STDMETHODIMP_(LONG) MediaSample::GetActualDataLength() {
    return length_;
}

STDMETHODIMP MediaSample::SetActualDataLength(LONG length) {
    if (length < 0 || length > size_) return VFW_E_BUFFER_OVERFLOW;
    length_ = length;
    return S_OK;
}

STDMETHODIMP MediaSample::GetMediaType(AM_MEDIA_TYPE** type) {
    if (type == nullptr) return E_POINTER;
    *type = nullptr;
    // S_FALSE says that no type is attached to this sample. Otherwise the caller gets a copy of
    // its own and must free it.
    if (!type_) return S_FALSE;
    *type = CreateMediaTypeCopy(type_->Get());
    return *type != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP MediaSample::SetMediaType(AM_MEDIA_TYPE* type) {
    if (type == nullptr) {
        type_.reset();
        return S_OK;
    }
    type_ = std::make_unique<MediaType>(*type);
    return S_OK;
}

STDMETHODIMP MediaSample::IsDiscontinuity() {
    return discontinuity_ ? S_OK : S_FALSE;
}

STDMETHODIMP MediaSample::SetDiscontinuity(BOOL value) {
    discontinuity_ = value != FALSE;
    return S_OK;
}

STDMETHODIMP MediaSample::GetMediaTime(LONGLONG* start, LONGLONG* end) {
    if (start == nullptr || end == nullptr) return E_POINTER;
    if (!hasMediaTime_) return VFW_E_MEDIA_TIME_NOT_SET;
    *start = mediaStart_;
    *end = mediaEnd_;
    return S_OK;
}

STDMETHODIMP MediaSample::SetMediaTime(LONGLONG* start, LONGLONG* end) {
    hasMediaTime_ = start != nullptr && end != nullptr;
    if (hasMediaTime_) {
        mediaStart_ = *start;
        mediaEnd_ = *end;
    }
    return S_OK;
}

// A manual-reset event stays set for all waiters, which lets one SetEvent in Decommit wake them
// all. GetBuffer resets it on taking the last free sample.
MemoryAllocator::MemoryAllocator() : freeEvent_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

MemoryAllocator::~MemoryAllocator() {
    FreeBuffers();
    CloseHandle(freeEvent_);
}

void* MemoryAllocator::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMemAllocator))
        return static_cast<IMemAllocator*>(this);
    return nullptr;
}

STDMETHODIMP MemoryAllocator::SetProperties(ALLOCATOR_PROPERTIES* request,
                                            ALLOCATOR_PROPERTIES* actual) {
    if (request == nullptr || actual == nullptr) return E_POINTER;
    Hold hold(lock_);
    if (committed_) return VFW_E_ALREADY_COMMITTED;
    // Samples still out point into the old block, so the layout may change only when none is left.
    if (outstanding_ > 0) return VFW_E_BUFFERS_OUTSTANDING;
    if (request->cbAlign < 0 || request->cbPrefix < 0 || request->cBuffers < 0 ||
        request->cbBuffer < 0)
        return E_INVALIDARG;
    const LONG align = std::max<LONG>(request->cbAlign, 1);
    // Accepts powers of two only: 16 & 15 is 0, while 12 & 11 is 8 and is refused.
    if ((align & (align - 1)) != 0) return VFW_E_BADALIGN;
    properties_.cBuffers = std::max<LONG>(request->cBuffers, 1);
    properties_.cbAlign = align;
    properties_.cbPrefix = request->cbPrefix;
    // Each buffer, prefix included, starts on the alignment.
    const LONG whole = (request->cbBuffer + request->cbPrefix + align - 1) / align * align;
    // The rounding surplus goes to the buffer. With cbBuffer 1000, cbPrefix 4 and alignment 16,
    // whole is 1008 and the buffer grows to 1004, which the caller learns through actual.
    properties_.cbBuffer = whole - request->cbPrefix;
    *actual = properties_;
    return S_OK;
}

STDMETHODIMP MemoryAllocator::GetProperties(ALLOCATOR_PROPERTIES* properties) {
    if (properties == nullptr) return E_POINTER;
    Hold hold(lock_);
    *properties = properties_;
    return S_OK;
}

STDMETHODIMP MemoryAllocator::Commit() {
    Hold hold(lock_);
    if (committed_) return S_OK;
    if (properties_.cbBuffer <= 0) return VFW_E_SIZENOTSET;
    // Samples still out from the last commit come back to the new buffers'
    // list only once they are returned.
    if (samples_.empty()) {
        const size_t stride = size_t(properties_.cbBuffer + properties_.cbPrefix);
        // The extra cbAlign bytes leave room to move the base up to the alignment. The vector must
        // not be resized while samples exist, as they hold raw pointers into it.
        memory_.assign(stride * size_t(properties_.cBuffers) + size_t(properties_.cbAlign), 0);
        BYTE* base = memory_.data();
        const uintptr_t misalign =
            reinterpret_cast<uintptr_t>(base) % uintptr_t(properties_.cbAlign);
        // With alignment 16 and a base 8 bytes past a boundary, the base moves up by 8.
        if (misalign != 0) base += properties_.cbAlign - LONG(misalign);
        for (LONG i = 0; i < properties_.cBuffers; ++i) {
            BYTE* buffer = base + stride * size_t(i) + size_t(properties_.cbPrefix);
            samples_.push_back(std::make_unique<MediaSample>(*this, buffer, properties_.cbBuffer));
            free_.push_back(samples_.back().get());
        }
    }
    committed_ = true;
    decommitting_ = false;
    if (!free_.empty()) SetEvent(freeEvent_);
    return S_OK;
}

STDMETHODIMP MemoryAllocator::Decommit() {
    Hold hold(lock_);
    if (!committed_) return S_OK;
    committed_ = false;
    // Waiters wake and find the allocator decommitted.
    SetEvent(freeEvent_);
    // With samples still out, the block must stay; Return frees it when the last one comes back.
    if (outstanding_ == 0)
        FreeBuffers();
    else
        decommitting_ = true;
    return S_OK;
}

void MemoryAllocator::FreeBuffers() {
    free_.clear();
    // Runs under lock_ or from the destructor, and only with no sample out, as it destroys them
    // all.
    samples_.clear();
    memory_.clear();
    memory_.shrink_to_fit();
    decommitting_ = false;
}

STDMETHODIMP MemoryAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*,
                                        DWORD flags) {
    if (sample == nullptr) return E_POINTER;
    *sample = nullptr;
    for (;;) {
        {
            Hold hold(lock_);
            // Tested before free_, because after a Decommit with samples out the list can still
            // hold free ones that must not be handed out.
            if (!committed_) return VFW_E_NOT_COMMITTED;
            if (!free_.empty()) {
                MediaSample* taken = free_.back();
                free_.pop_back();
                if (free_.empty()) ResetEvent(freeEvent_);
                ++outstanding_;
                taken->Clear();
                taken->AddRef();
                *sample = taken;
                // The allocator lives while any of its samples is out.
                AddRef();
                return S_OK;
            }
            if (flags & AM_GBF_NOWAIT) return VFW_E_TIMEOUT;
        }
        // The wait is outside the lock, since Return and Decommit need it to set the event. Waking
        // reserves nothing: another thread may take the sample first, so the loop checks
        // everything again.
        WaitForSingleObject(freeEvent_, INFINITE);
    }
}

STDMETHODIMP MemoryAllocator::ReleaseBuffer(IMediaSample* sample) {
    // Changes nothing in the pool; a sample comes back through its last Release.
    return sample != nullptr ? S_OK : E_POINTER;
}

void MemoryAllocator::Return(MediaSample* sample) {
    {
        Hold hold(lock_);
        --outstanding_;
        if (decommitting_) {
            if (outstanding_ == 0) FreeBuffers();
        } else {
            free_.push_back(sample);
            SetEvent(freeEvent_);
        }
    }
    // Drops the reference that GetBuffer took for this sample. It may be the allocator's last, so
    // it comes after the lock's scope has ended; otherwise the lock would be destroyed while held.
    Release();
}

} // namespace velm
