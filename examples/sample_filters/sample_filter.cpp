// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the filter object.
#include "examples/sample_filters/sample_filter.h"

#include "examples/sample_filters/empty_pin_enumerator.h"

#include <vfwmsgs.h>

#include <algorithm>
#include <cwchar>

namespace velm_sample {

// Builds filter objects from catalog descriptions and answers the COM calls that a filter graph
// makes on them. CreateSampleFilter looks the class up and HandOutNew turns the creator's
// reference into the caller's, so an interface that the object refuses ends with the object
// deleted. Afterwards the calls mostly store and return: Stop, Pause and Run set state_ for
// GetState, and JoinFilterGraph sets the graph and name that QueryFilterInfo copies out.
HRESULT CreateSampleFilter(REFCLSID clsid, REFIID iid, void** object) {
    const FilterDescription* description = FindFilter(clsid);
    if (description == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    return HandOutNew(new SampleFilter(*description), iid, object);
}

SampleFilter::SampleFilter(const FilterDescription& description) : description_(description) {}

SampleFilter::~SampleFilter() {
    if (clock_ != nullptr) clock_->Release();
}

void* SampleFilter::FindInterface(REFIID iid) {
    // The object has one IUnknown base per interface, and COM tells objects apart by their
    // IUnknown pointer, so IUnknown has to get the same base on every query.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersist) ||
        IsEqualIID(iid, IID_IMediaFilter) || IsEqualIID(iid, IID_IBaseFilter))
        return static_cast<IBaseFilter*>(this);
    if (IsEqualIID(iid, IID_ISpecifyPropertyPages) && description_.offers_pages)
        return static_cast<ISpecifyPropertyPages*>(this);
    return nullptr;
}

STDMETHODIMP SampleFilter::GetClassID(CLSID* clsid) {
    if (clsid == nullptr) return E_POINTER;
    *clsid = *description_.clsid;
    return S_OK;
}

STDMETHODIMP SampleFilter::Stop() {
    state_ = State_Stopped;
    return S_OK;
}

STDMETHODIMP SampleFilter::Pause() {
    state_ = State_Paused;
    return S_OK;
}

STDMETHODIMP SampleFilter::Run(REFERENCE_TIME) {
    state_ = State_Running;
    return S_OK;
}

STDMETHODIMP SampleFilter::GetState(DWORD, FILTER_STATE* state) {
    if (state == nullptr) return E_POINTER;
    *state = state_; // no pins, so no state change is ever pending
    return S_OK;
}

STDMETHODIMP SampleFilter::SetSyncSource(IReferenceClock* clock) {
    // The new clock is held before the old one is released, so setting the same clock twice cannot
    // drop its last reference in between.
    if (clock != nullptr) clock->AddRef();
    if (clock_ != nullptr) clock_->Release();
    clock_ = clock;
    return S_OK;
}

STDMETHODIMP SampleFilter::GetSyncSource(IReferenceClock** clock) {
    if (clock == nullptr) return E_POINTER;
    *clock = clock_;
    // The caller gets a reference of its own to release. Without a clock the answer is null and
    // still S_OK.
    if (clock_ != nullptr) clock_->AddRef();
    return S_OK;
}

STDMETHODIMP SampleFilter::EnumPins(IEnumPins** pins) {
    if (pins == nullptr) return E_POINTER;
    *pins = new EmptyPinEnumerator();
    return S_OK;
}

STDMETHODIMP SampleFilter::FindPin(LPCWSTR id, IPin** pin) {
    if (id == nullptr || pin == nullptr) return E_POINTER;
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP SampleFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (info == nullptr) return E_POINTER;
    // One place in achName is kept for the terminator; a longer name is cut, not refused.
    const size_t length = std::min(name_.size(), sizeof info->achName / sizeof(WCHAR) - 1);
    wmemcpy(info->achName, name_.c_str(), length);
    info->achName[length] = L'\0';
    info->pGraph = graph_;
    // The caller has to release pGraph.
    if (graph_ != nullptr) graph_->AddRef();
    return S_OK;
}

STDMETHODIMP SampleFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    graph_ = graph;
    name_ = graph != nullptr && name != nullptr ? name : L"";
    return S_OK;
}

STDMETHODIMP SampleFilter::QueryVendorInfo(LPWSTR*) {
    return E_NOTIMPL;
}

STDMETHODIMP SampleFilter::GetPages(CAUUID* pages) {
    if (pages == nullptr) return E_POINTER;
    // The list is made empty first, so a failed allocation leaves no count without an array.
    pages->cElems = 0;
    pages->pElems = nullptr;
    if (description_.page_count == 0) return S_OK;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(description_.page_count * sizeof(GUID)));
    if (pages->pElems == nullptr) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < description_.page_count; ++i) pages->pElems[i] = *description_.pages[i];
    pages->cElems = description_.page_count;
    return S_OK;
}

} // namespace velm_sample
