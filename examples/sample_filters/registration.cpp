// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: what regsvr32
// writes and removes, through the package's filter base. Each class gets
// HKCR\CLSID\{class}\InprocServer32; each filter is also registered in the
// package's category through the filter mapper, which writes
// HKCR\CLSID\{category}\Instance\{filter} with the "FriendlyName" and
// "CLSID" values that the system device enumerator's monikers read. The
// samples have no pins and are never chosen for playback.
#include "examples/sample_filters/catalog.h"
#include "examples/sample_filters/sample_ids.h"
#include "filters/base/registration.h"
#include "filters/base/server_module.h"

#include <objbase.h>
#include <olectl.h>

#include <string>

namespace {

// The first call returns the size with the terminator, which the final resize drops: "Output"
// needs 7 bytes and ends with length 6. If that call fails, the one-byte string shrinks to an
// empty one.
std::string Narrow(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

} // namespace

using namespace velm_sample;

STDAPI DllRegisterServer() {
    const std::string module = velm::ModulePath();
    if (module.empty()) return SELFREG_E_CLASS;
    velm::ComScope com;
    REGFILTER2 description = {};
    description.dwVersion = 2;
    description.dwMerit = MERIT_DO_NOT_USE;
    for (size_t i = 0; i < kFilterCount; ++i) {
        const FilterDescription& filter = kFilters[i];
        HRESULT result =
            velm::RegisterComClass(*filter.clsid, Narrow(filter.name), module, "Apartment");
        if (SUCCEEDED(result))
            result = velm::RegisterFilterInCategory(kFilterCategory, *filter.clsid, filter.name,
                                                    description);
        if (FAILED(result)) return result;
    }
    for (size_t i = 0; i < kPageCount; ++i) {
        const HRESULT result = velm::RegisterComClass(
            *kPages[i].clsid, Narrow(kPages[i].title) + " page", module, "Apartment");
        if (FAILED(result)) return result;
    }
    return S_OK;
}

STDAPI DllUnregisterServer() {
    // Only the server's own keys go; the category keys only when nothing else
    // is registered in them.
    velm::ComScope com;
    HRESULT result = S_OK;
    for (size_t i = 0; i < kFilterCount; ++i) {
        for (HRESULT removed :
             {velm::UnregisterFilterFromCategory(kFilterCategory, *kFilters[i].clsid),
              velm::UnregisterComClass(*kFilters[i].clsid)})
            if (FAILED(removed)) result = removed;
    }
    for (size_t i = 0; i < kPageCount; ++i) {
        const HRESULT removed = velm::UnregisterComClass(*kPages[i].clsid);
        if (FAILED(removed)) result = removed;
    }
    return result;
}
