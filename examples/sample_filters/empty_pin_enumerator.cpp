// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the pin
// enumerator that has nothing to give.
#include "examples/sample_filters/empty_pin_enumerator.h"

#include "examples/sample_filters/server_module.h"

namespace velm_sample {

EmptyPinEnumerator::EmptyPinEnumerator() {
    HoldServer();
}

EmptyPinEnumerator::~EmptyPinEnumerator() {
    ReleaseServer();
}

STDMETHODIMP EmptyPinEnumerator::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumPins)) {
        *object = static_cast<IEnumPins*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) EmptyPinEnumerator::AddRef() {
    return InterlockedIncrement(&references_);
}

STDMETHODIMP_(ULONG) EmptyPinEnumerator::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP EmptyPinEnumerator::Next(ULONG count, IPin** pins, ULONG* fetched) {
    if (pins == nullptr) return E_POINTER;
    // Only a request for one pin may leave out the fetched count.
    if (fetched == nullptr && count != 1) return E_POINTER;
    if (fetched != nullptr) *fetched = 0;
    return count == 0 ? S_OK : S_FALSE;
}

STDMETHODIMP EmptyPinEnumerator::Skip(ULONG count) {
    return count == 0 ? S_OK : S_FALSE;
}

STDMETHODIMP EmptyPinEnumerator::Reset() {
    return S_OK;
}

STDMETHODIMP EmptyPinEnumerator::Clone(IEnumPins** copy) {
    if (copy == nullptr) return E_POINTER;
    *copy = new EmptyPinEnumerator();
    return S_OK;
}

} // namespace velm_sample
