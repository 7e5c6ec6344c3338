// SPDX-License-Identifier: BSD-2-Clause
// Driver command "enumerate": the package's filter category as Wine's
// system device enumerator hands it out, with what each moniker's property
// bag says and whether the moniker binds to a filter with property pages.
// It shows that the sample server's registration is what the enumerator
// reads, independently of the configurator.
#include "tests/configurator/e2e/driver_support.h"

#include <ocidl.h>
#include <strmif.h>
#include <uuids.h>

#include <cstdio>
#include <string>

namespace {

// {3F0DBE75-F39C-4B92-911C-C3250E1EB7FC}
const GUID kFilterCategory = {
    0x3F0DBE75, 0xF39C, 0x4B92, {0x91, 0x1C, 0xC3, 0x25, 0x0E, 0x1E, 0xB7, 0xFC}};

std::string Narrow(const wchar_t* text) {
    if (text == nullptr) return "";
    char buffer[512] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer - 1, nullptr, nullptr);
    return buffer;
}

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

void DescribeMoniker(IMoniker* moniker) {
    LPOLESTR displayName = nullptr;
    if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &displayName))) {
        std::printf("moniker %s\n", Narrow(displayName).c_str());
        CoTaskMemFree(displayName);
    }
    IPropertyBag* bag = nullptr;
    if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                         reinterpret_cast<void**>(&bag)))) {
        std::printf("  name %s\n", ReadBagString(bag, L"FriendlyName").c_str());
        std::printf("  clsid %s\n", ReadBagString(bag, L"CLSID").c_str());
        bag->Release();
    } else {
        std::printf("  no property bag\n");
    }
    IBaseFilter* filter = nullptr;
    const HRESULT bound =
        moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    if (FAILED(bound)) {
        std::printf("  filter failed 0x%08lx\n", static_cast<unsigned long>(bound));
        return;
    }
    ISpecifyPropertyPages* specify = nullptr;
    if (filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify)) ==
        S_OK) {
        CAUUID pages = {0, nullptr};
        if (specify->GetPages(&pages) == S_OK) {
            std::printf("  filter pages %lu\n", pages.cElems);
            CoTaskMemFree(pages.pElems);
        }
        specify->Release();
    } else {
        std::printf("  filter pages none\n");
    }
    filter->Release();
}

} // namespace

int EnumerateCommand(const Arguments&) {
    if (FAILED(CoInitialize(nullptr))) return Fail("CoInitialize failed");
    int status = 0;
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, reinterpret_cast<void**>(&devices)))) {
        status = Fail("no system device enumerator");
    } else {
        IEnumMoniker* monikers = nullptr;
        const HRESULT result = devices->CreateClassEnumerator(kFilterCategory, &monikers, 0);
        std::printf("class-enumerator 0x%08lx %s\n", static_cast<unsigned long>(result),
                    monikers != nullptr ? "enumerator" : "none");
        unsigned count = 0;
        if (monikers != nullptr) {
            IMoniker* moniker = nullptr;
            while (monikers->Next(1, &moniker, nullptr) == S_OK) {
                DescribeMoniker(moniker);
                moniker->Release();
                ++count;
            }
            monikers->Release();
        }
        std::printf("monikers %u\n", count);
        devices->Release();
    }
    CoUninitialize();
    return status;
}
