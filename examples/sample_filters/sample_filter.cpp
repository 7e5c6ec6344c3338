// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the filter object.
#include "examples/sample_filters/sample_filter.h"

namespace velm_sample {

// Looks up a filter description by CLSID and wraps it in a COM object whose answers come from that
// description. A CLSID without a description ends in CLASS_E_CLASSNOTAVAILABLE. The object keeps a
// reference to the description, which must outlive it; FindInterface and GetPages read it on each
// call.
HRESULT CreateSampleFilter(REFCLSID clsid, REFIID iid, void** object) {
    const FilterDescription* description = FindFilter(clsid);
    if (description == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    return velm::HandOutNew(new SampleFilter(*description), iid, object);
}

SampleFilter::SampleFilter(const FilterDescription& description) : description_(description) {}

void* SampleFilter::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersist) ||
        IsEqualIID(iid, IID_IMediaFilter) || IsEqualIID(iid, IID_IBaseFilter))
        return static_cast<IBaseFilter*>(this);
    if (IsEqualIID(iid, IID_ISpecifyPropertyPages) && description_.offers_pages)
        return static_cast<ISpecifyPropertyPages*>(this);
    return nullptr;
}

STDMETHODIMP SampleFilter::GetPages(CAUUID* pages) {
    if (pages == nullptr) return E_POINTER;
    // Emptied first, so a failed allocation leaves the caller a valid empty list.
    pages->cElems = 0;
    pages->pElems = nullptr;
    if (description_.page_count == 0) return S_OK;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(description_.page_count * sizeof(GUID)));
    if (pages->pElems == nullptr) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < description_.page_count; ++i) pages->pElems[i] = *description_.pages[i];
    // Set only once the array is filled; the caller frees pElems with CoTaskMemFree.
    pages->cElems = description_.page_count;
    return S_OK;
}

} // namespace velm_sample
