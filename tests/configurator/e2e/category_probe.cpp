// SPDX-License-Identifier: BSD-2-Clause
// Driver command "enumerate": the package's filter category as Wine's
// system device enumerator hands it out, with what each moniker's property
// bag says and whether the moniker binds to a filter with property pages.
// It shows that the sample server's registration is what the enumerator
// reads, independently of the configurator.
#include "tests/configurator/e2e/driver_support.h"

#include "configurator/framework/com_ptr.h"

#include <ocidl.h>
#include <strmif.h>
#include <uuids.h>

#include <cstdio>
#include <string>

namespace {

// {3F0DBE75-F39C-4B92-911C-C3250E1EB7FC}
const GUID kFilterCategory = {
    0x3F0DBE75, 0xF39C, 0x4B92, {0x91, 0x1C, 0xC3, 0x25, 0x0E, 0x1E, 0xB7, 0xFC}};

// Converts to the ANSI code page for printf, with null giving an empty string. The call is offered
// 511 of the 512 zeroed bytes, so the last one stays zero and ends the text.
std::string Narrow(const wchar_t* text) {
    if (text == nullptr) return "";
    char buffer[512] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer - 1, nullptr, nullptr);
    return buffer;
}

// A property that cannot be read, or that is not a string, comes back as "(none)", so the name and
// clsid lines are printed whenever there is a bag.
std::string ReadBagString(IPropertyBag* bag, const wchar_t* name) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    std::string text = "(none)";
    if (bag->Read(name, &value, nullptr) == S_OK && value.vt == VT_BSTR)
        text = Narrow(value.bstrVal);
    VariantClear(&value);
    return text;
}

// The bag and the filter are bound separately, so a moniker whose filter cannot be created still
// shows what its registration says.
void DescribeMoniker(IMoniker* moniker) {
    LPOLESTR displayName = nullptr;
    if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &displayName))) {
        std::printf("moniker %s\n", Narrow(displayName).c_str());
        CoTaskMemFree(displayName);
    }
    ComPtr<IPropertyBag> bag;
    if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                         bag.ReleaseAndGetVoidAddressOf()))) {
        std::printf("  name %s\n", ReadBagString(bag.Get(), L"FriendlyName").c_str());
        std::printf("  clsid %s\n", ReadBagString(bag.Get(), L"CLSID").c_str());
    } else {
        std::printf("  no property bag\n");
    }
    ComPtr<IBaseFilter> filter;
    // This bind creates the filter itself, so it fails when the server cannot be loaded or refuses
    // to make the object. The HRESULT is printed as the finding and the enumeration goes on.
    const HRESULT bound = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                filter.ReleaseAndGetVoidAddressOf());
    if (FAILED(bound)) {
        std::printf("  filter failed 0x%08lx\n", static_cast<unsigned long>(bound));
        return;
    }
    ComPtr<ISpecifyPropertyPages> specify;
    if (filter->QueryInterface(IID_ISpecifyPropertyPages, specify.ReleaseAndGetVoidAddressOf()) ==
        S_OK) {
        CAUUID pages = {0, nullptr};
        if (specify->GetPages(&pages) == S_OK) {
            std::printf("  filter pages %lu\n", pages.cElems);
            // GetPages allocates the array of page identifiers with the COM task allocator and
            // leaves it to the caller to free.
            CoTaskMemFree(pages.pElems);
        }
    } else {
        std::printf("  filter pages none\n");
    }
}

// Every moniker of the category; the enumerators are released on return,
// while COM is still there.
int DescribeCategory() {
    ComPtr<ICreateDevEnum> devices;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, devices.ReleaseAndGetVoidAddressOf())))
        return Fail("no system device enumerator");
    ComPtr<IEnumMoniker> monikers;
    const HRESULT result =
        devices->CreateClassEnumerator(kFilterCategory, monikers.ReleaseAndGetAddressOf(), 0);
    // For a category without entries CreateClassEnumerator returns S_FALSE and no enumerator,
    // which is not a failure code, so the pointer is reported beside the result and tested before
    // the loop.
    std::printf("class-enumerator 0x%08lx %s\n", static_cast<unsigned long>(result),
                monikers ? "enumerator" : "none");
    unsigned count = 0;
    if (monikers) {
        ComPtr<IMoniker> moniker;
        // The previous moniker is released before its slot is filled again. The fetched count may
        // be null because one item is asked for at a time.
        while (monikers->Next(1, moniker.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
            DescribeMoniker(moniker.Get());
            ++count;
        }
    }
    std::printf("monikers %u\n", count);
    return 0;
}

} // namespace

int EnumerateCommand(const Arguments&) {
    // S_FALSE, for COM already initialized on this thread, passes as success and needs the
    // matching CoUninitialize too.
    if (FAILED(CoInitialize(nullptr))) return Fail("CoInitialize failed");
    const int status = DescribeCategory();
    CoUninitialize();
    return status;
}
