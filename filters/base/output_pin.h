// SPDX-License-Identifier: BSD-2-Clause
// An output pin that delivers media samples to an IMemInputPin: the
// allocator is negotiated when the connection completes (the receiver's,
// else one of our own), committed while the filter is active, and the
// stream calls (samples, end of stream, flush, new segment) go to the peer.
#pragma once

#include "filters/base/base_pin.h"

namespace velm {

class OutputPin : public BasePin {
  public:
    OutputPin(BaseFilter& filter, const wchar_t* name) : BasePin(filter, name, PINDIR_OUTPUT) {}

    // Commits or decommits the allocator (the filter's Pause from Stopped,
    // and its Stop).
    HRESULT Active();
    HRESULT Inactive();

    HRESULT GetDeliveryBuffer(IMediaSample** sample);
    HRESULT Deliver(IMediaSample* sample);
    HRESULT DeliverEndOfStream();
    HRESULT DeliverBeginFlush();
    HRESULT DeliverEndFlush();
    HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);
    // The allocator's buffer size, once connected.
    LONG BufferSize() const { return bufferSize_; }

  protected:
    // What the pin needs of the allocator: at least this many buffers of
    // this size (the receiver may ask for more).
    virtual void BufferNeeds(LONG* buffers, LONG* size) = 0;

    HRESULT CompleteConnect(IPin* peer) override;
    void BreakConnect() override;

  private:
    HRESULT DecideBufferSize(IMemAllocator* allocator, const ALLOCATOR_PROPERTIES& wanted);

    ComPtr<IMemInputPin> input_;
    ComPtr<IMemAllocator> allocator_;
    LONG bufferSize_ = 0;
};

} // namespace velm
