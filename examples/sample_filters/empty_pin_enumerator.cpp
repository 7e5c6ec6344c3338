// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the pin
// enumerator that has nothing to give.
#include "examples/sample_filters/empty_pin_enumerator.h"

namespace velm_sample {

void* EmptyPinEnumerator::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumPins))
        return static_cast<IEnumPins*>(this);
    return nullptr;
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
