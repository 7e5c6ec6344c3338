// SPDX-License-Identifier: BSD-2-Clause
// An input pin that receives media samples through IMemInputPin (push
// mode). It offers an allocator of its own, keeps the one that upstream
// chose, and refuses samples while flushing; the pin class derived from it
// receives the samples (Receive) and follows the stream calls.
#pragma once

#include "filters/base/base_pin.h"

namespace velm {

class InputPin : public BasePin, public IMemInputPin {
  public:
    InputPin(BaseFilter& filter, const wchar_t* name) : BasePin(filter, name, PINDIR_INPUT) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return BasePin::QueryInterface(iid, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return BasePin::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return BasePin::Release(); }

    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
    STDMETHODIMP ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
    STDMETHODIMP ReceiveCanBlock() override { return S_OK; }

    // Derived pins call these first from their own BeginFlush and EndFlush.
    void SetFlushing(bool flushing) { flushing_ = flushing; }
    bool Flushing() const { return flushing_; }

  protected:
    void* FindInterface(REFIID iid) override;
    void BreakConnect() override;

  private:
    ComPtr<IMemAllocator> allocator_;
    volatile bool flushing_ = false;
};

} // namespace velm
