// SPDX-License-Identifier: BSD-2-Clause
// What regsvr32 writes for a filter module and takes away again: the COM
// class of each object (HKCR\CLSID\{class}\InprocServer32), and each filter
// in its categories through the filter mapper (IFilterMapper2), which writes
// HKCR\CLSID\{category}\Instance\{filter} with the "FriendlyName", "CLSID"
// and "FilterData" values that the system device enumerator reads.
// Unregistering removes every key that registering wrote, and the category
// keys themselves when nothing else is left in them.
#pragma once

#include <strmif.h>

#include <string>

namespace velm {

// The class's key with its name, and InprocServer32 with the module's path
// and the threading model.
HRESULT RegisterComClass(REFCLSID clsid, const std::string& name, const std::string& module,
                         const char* threadingModel);
HRESULT UnregisterComClass(REFCLSID clsid);

// Registers the filter with this description in a category (needs COM).
HRESULT RegisterFilterInCategory(REFCLSID category, REFCLSID filter, const wchar_t* name,
                                 const REGFILTER2& description);
HRESULT UnregisterFilterFromCategory(REFCLSID category, REFCLSID filter);

// "{3F0DBE75-F39C-4B92-911C-C3250E1EB7FC}"
std::string GuidText(REFGUID guid);

} // namespace velm
