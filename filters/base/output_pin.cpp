// SPDX-License-Identifier: BSD-2-Clause
#include "filters/base/output_pin.h"

#include "filters/base/allocator.h"

#include <vfwmsgs.h>

#include <algorithm>

namespace velm {

// Connects an output pin to the receiver's IMemInputPin and passes samples and stream events on to
// it. CompleteConnect fetches that interface, merges the buffer needs of both sides and tries the
// receiver's allocator, then one of its own, with DecideBufferSize judging each. The allocator it
// keeps serves GetDeliveryBuffer once Active has committed it, until BreakConnect drops it.
// Samples travel through input_, while end of stream, flushes and new segments go to the peer pin.
HRESULT OutputPin::DecideBufferSize(IMemAllocator* allocator, const ALLOCATOR_PROPERTIES& wanted) {
    ALLOCATOR_PROPERTIES request = wanted;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT result = allocator->SetProperties(&request, &actual);
    if (FAILED(result)) return result;
    // SetProperties may succeed with other figures than those asked for, so the actual ones count:
    // 4096 bytes granted where 4608 were wanted is a failure.
    if (actual.cbBuffer < wanted.cbBuffer || actual.cBuffers < 1) return E_FAIL;
    bufferSize_ = actual.cbBuffer;
    return S_OK;
}

HRESULT OutputPin::CompleteConnect(IPin* peer) {
    HRESULT result = peer->QueryInterface(IID_IMemInputPin, input_.ReleaseAndGetVoidAddressOf());
    if (FAILED(result)) return VFW_E_NO_TRANSPORT;

    ALLOCATOR_PROPERTIES wanted{};
    LONG buffers = 1, size = 0;
    BufferNeeds(&buffers, &size);
    ALLOCATOR_PROPERTIES theirs{};
    // A receiver need not state requirements. Where it does, the larger figure wins: 4 buffers
    // needed here and 6 there give 6.
    if (SUCCEEDED(input_->GetAllocatorRequirements(&theirs))) wanted = theirs;
    wanted.cBuffers = std::max(wanted.cBuffers, buffers);
    wanted.cbBuffer = std::max(wanted.cbBuffer, size);
    wanted.cbAlign = std::max<LONG>(wanted.cbAlign, 1);

    // The receiver's allocator, if it has one that takes our sizes.
    ComPtr<IMemAllocator> allocator;
    if (SUCCEEDED(input_->GetAllocator(allocator.ReleaseAndGetAddressOf())) &&
        SUCCEEDED(DecideBufferSize(allocator.Get(), wanted)) &&
        SUCCEEDED(input_->NotifyAllocator(allocator.Get(), FALSE))) {
        allocator_ = allocator;
        return S_OK;
    }
    allocator.Attach(new MemoryAllocator());
    result = DecideBufferSize(allocator.Get(), wanted);
    if (SUCCEEDED(result)) result = input_->NotifyAllocator(allocator.Get(), FALSE);
    if (FAILED(result)) {
        input_ = nullptr;
        return result;
    }
    allocator_ = allocator;
    return S_OK;
}

void OutputPin::BreakConnect() {
    // Decommitted before the reference goes, since the receiver may still hold the same allocator.
    if (allocator_) allocator_->Decommit();
    allocator_ = nullptr;
    input_ = nullptr;
    bufferSize_ = 0;
}

HRESULT OutputPin::Active() {
    return allocator_ ? allocator_->Commit() : S_OK;
}

HRESULT OutputPin::Inactive() {
    return allocator_ ? allocator_->Decommit() : S_OK;
}

HRESULT OutputPin::GetDeliveryBuffer(IMediaSample** sample) {
    if (!allocator_) return VFW_E_NOT_CONNECTED;
    // With no flags set this waits until a buffer is free; decommitting the allocator ends the
    // wait with an error.
    return allocator_->GetBuffer(sample, nullptr, nullptr, 0);
}

HRESULT OutputPin::Deliver(IMediaSample* sample) {
    if (!input_) return VFW_E_NOT_CONNECTED;
    return input_->Receive(sample);
}

HRESULT OutputPin::DeliverEndOfStream() {
    IPin* peer = Peer();
    return peer != nullptr ? peer->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT OutputPin::DeliverBeginFlush() {
    IPin* peer = Peer();
    return peer != nullptr ? peer->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT OutputPin::DeliverEndFlush() {
    IPin* peer = Peer();
    return peer != nullptr ? peer->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT OutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    IPin* peer = Peer();
    return peer != nullptr ? peer->NewSegment(start, stop, rate) : VFW_E_NOT_CONNECTED;
}

} // namespace velm
