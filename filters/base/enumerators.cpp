// SPDX-License-Identifier: BSD-2-Clause
#include "filters/base/enumerators.h"

namespace velm {
namespace {

// The count rules of every IEnumXxx::Next: only a request for one item may
// leave out the fetched count; S_FALSE when fewer came than asked.
template <class Item, class Copy>
HRESULT NextItems(const std::vector<Item>& items, size_t* position, ULONG count, Copy copy,
                  ULONG* fetched) {
    if (fetched == nullptr && count != 1) return E_POINTER;
    ULONG given = 0;
    while (given < count && *position < items.size()) {
        if (!copy(given, items[*position])) break;
        ++given;
        ++*position;
    }
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
}

HRESULT SkipItems(size_t size, size_t* position, ULONG count) {
    const size_t left = size - *position;
    if (count > left) {
        *position = size;
        return S_FALSE;
    }
    *position += count;
    return S_OK;
}

} // namespace

void* PinEnumerator::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumPins))
        return static_cast<IEnumPins*>(this);
    return nullptr;
}

STDMETHODIMP PinEnumerator::Next(ULONG count, IPin** pins, ULONG* fetched) {
    if (pins == nullptr) return E_POINTER;
    return NextItems(
        pins_, &position_, count,
        [&](ULONG i, const ComPtr<IPin>& pin) {
            pins[i] = pin.Get();
            pins[i]->AddRef();
            return true;
        },
        fetched);
}

STDMETHODIMP PinEnumerator::Skip(ULONG count) {
    return SkipItems(pins_.size(), &position_, count);
}

STDMETHODIMP PinEnumerator::Reset() {
    position_ = 0;
    return S_OK;
}

STDMETHODIMP PinEnumerator::Clone(IEnumPins** copy) {
    if (copy == nullptr) return E_POINTER;
    *copy = new PinEnumerator(pins_, position_);
    return S_OK;
}

void* MediaTypeEnumerator::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumMediaTypes))
        return static_cast<IEnumMediaTypes*>(this);
    return nullptr;
}

STDMETHODIMP MediaTypeEnumerator::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
    if (types == nullptr) return E_POINTER;
    return NextItems(
        types_, &position_, count,
        [&](ULONG i, const MediaType& type) {
            types[i] = CreateMediaTypeCopy(type.Get());
            return types[i] != nullptr;
        },
        fetched);
}

STDMETHODIMP MediaTypeEnumerator::Skip(ULONG count) {
    return SkipItems(types_.size(), &position_, count);
}

STDMETHODIMP MediaTypeEnumerator::Reset() {
    position_ = 0;
    return S_OK;
}

STDMETHODIMP MediaTypeEnumerator::Clone(IEnumMediaTypes** copy) {
    if (copy == nullptr) return E_POINTER;
    *copy = new MediaTypeEnumerator(types_, position_);
    return S_OK;
}

} // namespace velm
