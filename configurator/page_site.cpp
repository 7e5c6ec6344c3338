// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/page_site.h"

#include <cstring>

// Implements a reference-counted COM object that answers two interfaces and hands pages their
// locale. The count starts at zero, so the creator must take a reference before any other is taken
// and dropped, or the object deletes itself early.
STDMETHODIMP PageSite::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (std::memcmp(&iid, &IID_IUnknown, sizeof(IID)) == 0 ||
        std::memcmp(&iid, &IID_IPropertyPageSite, sizeof(IID)) == 0) {
        *object = static_cast<IPropertyPageSite*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) PageSite::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&reference_count_));
}

STDMETHODIMP_(ULONG) PageSite::Release() {
    // The new count is kept in a local because the member is gone once the object has deleted
    // itself.
    const LONG count = InterlockedDecrement(&reference_count_);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

STDMETHODIMP PageSite::OnStatusChange(DWORD flags) {
    status_ = flags;
    return S_OK;
}

STDMETHODIMP PageSite::GetLocaleID(LCID* locale) {
    if (locale == nullptr) return E_POINTER;
    *locale = locale_;
    return S_OK;
}

STDMETHODIMP PageSite::GetPageContainer(IUnknown**) {
    return E_NOTIMPL;
}

STDMETHODIMP PageSite::TranslateAccelerator(MSG*) {
    return E_NOTIMPL;
}
