// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: a filter object
// that has no pins and does no media work, but keeps the state, clock and
// graph that a filter graph gives it and names its property pages. A filter
// described without pages does not answer ISpecifyPropertyPages at all.
#pragma once

#include "examples/sample_filters/catalog.h"
#include "examples/sample_filters/server_object.h"

#include <ocidl.h>
#include <strmif.h>

#include <string>

namespace velm_sample {

HRESULT CreateSampleFilter(REFCLSID clsid, REFIID iid, void** object);

class SampleFilter : public ServerObject<IBaseFilter, ISpecifyPropertyPages> {
  public:
    explicit SampleFilter(const FilterDescription& description);

    // IPersist
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    // IMediaFilter
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP GetState(DWORD timeout, FILTER_STATE* state) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter
    STDMETHODIMP EnumPins(IEnumPins** pins) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR* info) override;
    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

  private:
    ~SampleFilter() override;
    void* FindInterface(REFIID iid) override;

    const FilterDescription& description_;
    FILTER_STATE state_ = State_Stopped;
    IReferenceClock* clock_ = nullptr; // held
    IFilterGraph* graph_ = nullptr;    // not held: the graph holds its filters
    std::wstring name_;                // given by the graph
};

} // namespace velm_sample
