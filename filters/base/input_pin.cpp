// SPDX-License-Identifier: BSD-2-Clause
#include "filters/base/input_pin.h"

#include "filters/base/allocator.h"

namespace velm {

void* InputPin::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IMemInputPin)) return static_cast<IMemInputPin*>(this);
    return nullptr;
}

STDMETHODIMP InputPin::GetAllocator(IMemAllocator** allocator) {
    if (allocator == nullptr) return E_POINTER;
    Hold hold(filter_.FilterLock());
    if (!allocator_) allocator_.Attach(new MemoryAllocator());
    *allocator = allocator_.Get();
    (*allocator)->AddRef();
    return S_OK;
}

STDMETHODIMP InputPin::NotifyAllocator(IMemAllocator* allocator, BOOL) {
    if (allocator == nullptr) return E_POINTER;
    Hold hold(filter_.FilterLock());
    allocator_ = ComPtr<IMemAllocator>(allocator);
    return S_OK;
}

STDMETHODIMP InputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) {
    return E_NOTIMPL;
}

STDMETHODIMP InputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) {
    if (samples == nullptr || processed == nullptr) return E_POINTER;
    *processed = 0;
    HRESULT result = S_OK;
    while (*processed < count) {
        result = Receive(samples[*processed]);
        if (result != S_OK) break;
        ++*processed;
    }
    return result;
}

void InputPin::BreakConnect() {
    allocator_ = nullptr;
}

} // namespace velm
