// SPDX-License-Identifier: BSD-2-Clause
// How the main window finds its filters: every moniker of the package's
// category in the system device enumerator that binds to a filter and has a
// readable friendly name, and of those the filters that offer property
// pages.
#include "configurator/configurator_dialog.h"

#include "configurator/friendly_name.h"
#include "configurator/product.h"
#include "configurator/property_page_host.h"

#include <ocidl.h>
#include <uuids.h>

const char kNoSystemEnumerator[] = "Failed to create system enumerator";
const char kNoClassEnumerator[] = "Failed to create class enumerator";

ConfigPage* ConfiguratorDialog::AddFilter(IBaseFilter* filter, const char* name, int value) {
    IUnknown* object = nullptr;
    if (FAILED(filter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&object))))
        return nullptr;

    ConfigPage* pane = nullptr;
    ISpecifyPropertyPages* specify = nullptr;
    if (object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify)) ==
        S_OK) {
        CAUUID pages = {0, nullptr};
        if (specify->GetPages(&pages) == S_OK) {
            pane = new PropertyPageHost(CString(name), 1, &object, pages.cElems, pages.pElems,
                                        velm::kPageLocale);
            CoTaskMemFree(pages.pElems);
            AddPane(pane, value);
        }
    }
    if (specify != nullptr) specify->Release();
    object->Release();
    return pane;
}

void ConfiguratorDialog::RunFilterDialog() {
    ICreateDevEnum* deviceEnumerator = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, reinterpret_cast<void**>(&deviceEnumerator)))) {
        AfxMessageBox(kNoSystemEnumerator, MB_OK);
        if (deviceEnumerator != nullptr) deviceEnumerator->Release();
        return;
    }
    IEnumMoniker* classEnumerator = nullptr;
    if (FAILED(
            deviceEnumerator->CreateClassEnumerator(velm::kFilterCategory, &classEnumerator, 0))) {
        AfxMessageBox(kNoClassEnumerator, MB_OK);
        if (classEnumerator != nullptr) classEnumerator->Release();
        deviceEnumerator->Release();
        return;
    }

    // A category with no filter registered under it succeeds without an
    // enumerator; the window then opens with an empty list.
    std::vector<ConfigPage*> panes;
    if (classEnumerator != nullptr) {
        classEnumerator->Reset();
        for (;;) {
            IMoniker* moniker = nullptr;
            ULONG fetched = 0;
            classEnumerator->Next(1, &moniker, &fetched);
            if (moniker == nullptr || fetched == 0) {
                if (moniker != nullptr) moniker->Release();
                break;
            }
            IBaseFilter* filter = nullptr;
            if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                             reinterpret_cast<void**>(&filter)))) {
                moniker->Release();
                continue;
            }
            IPropertyBag* bag = nullptr;
            if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                              reinterpret_cast<void**>(&bag)))) {
                filter->Release();
                moniker->Release();
                continue;
            }
            VARIANT name;
            VariantInit(&name);
            name.vt = VT_BSTR;
            if (bag->Read(L"FriendlyName", &name, nullptr) != S_OK) {
                filter->Release();
                bag->Release();
                moniker->Release();
                continue;
            }
            char text[velm::kFriendlyNameBufferSize];
            velm::ConvertFriendlyName(name.vt == VT_BSTR ? name.bstrVal : nullptr, text,
                                      sizeof text);
            if (name.vt == VT_BSTR) SysFreeString(name.bstrVal);

            panes.push_back(AddFilter(filter, text, 0));
            filter->Release();
            bag->Release();
            moniker->Release();
        }
    }

    DoModal();

    // The window and every pane window are gone by now.
    for (ConfigPage* pane : panes) delete pane;
    if (classEnumerator != nullptr) classEnumerator->Release();
    deviceEnumerator->Release();
}
