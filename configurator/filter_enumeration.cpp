// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/filter_enumeration.h"

#include "configurator/friendly_name.h"

#include <oleauto.h>
#include <uuids.h>

namespace velm {

// Lists the filters of a DirectShow category through COM. Open must succeed first, as it obtains
// the class enumerator that ForEachFilter walks. Each round takes one moniker, binds it to a
// filter and to a property bag, converts the friendly name and hands both to the callback. A
// moniker that fails a step is skipped and the walk goes on.
CategoryEnumerator::Opened CategoryEnumerator::Open(REFGUID category) {
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum,
                                device_enumerator_.ReleaseAndGetVoidAddressOf())))
        return Opened::NoSystemEnumerator;
    if (FAILED(device_enumerator_->CreateClassEnumerator(
            category, class_enumerator_.ReleaseAndGetAddressOf(), 0)))
        return Opened::NoClassEnumerator;
    return Opened::Yes;
}

void CategoryEnumerator::ForEachFilter(
    const std::function<void(IBaseFilter* filter, const char* name)>& found) {
    // A category with no filter registered under it succeeds without an
    // enumerator.
    if (!class_enumerator_) return;
    // Starts from the first moniker again, so the listing can be repeated after one Open.
    class_enumerator_->Reset();
    for (;;) {
        // Declared in this order so that the filter, then the bag, then the
        // moniker are released at the end of each round.
        ComPtr<IMoniker> moniker;
        ComPtr<IPropertyBag> bag;
        ComPtr<IBaseFilter> filter;
        ULONG fetched = 0;
        class_enumerator_->Next(1, moniker.ReleaseAndGetAddressOf(), &fetched);
        if (!moniker || fetched == 0) return;
        if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                         filter.ReleaseAndGetVoidAddressOf())))
            continue;
        if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                          bag.ReleaseAndGetVoidAddressOf())))
            continue;
        VARIANT name;
        VariantInit(&name);
        // The preset type asks the bag for the value as a string.
        name.vt = VT_BSTR;
        if (bag->Read(L"FriendlyName", &name, nullptr) != S_OK) continue;
        char text[kFriendlyNameBufferSize];
        ConvertFriendlyName(name.vt == VT_BSTR ? name.bstrVal : nullptr, text, sizeof text);
        // The string read from the bag belongs to the caller. It is freed only after
        // ConvertFriendlyName has used it.
        if (name.vt == VT_BSTR) SysFreeString(name.bstrVal);
        // Both arguments last only for this round, so a callback that keeps the filter must add a
        // reference, and one that keeps the name must copy it.
        found(filter.Get(), text);
    }
}

} // namespace velm
