// SPDX-License-Identifier: BSD-2-Clause
// A media filter that the tests configure: with or without property pages,
// and with the page classes it names.
#pragma once

#include "tests/configurator/fake_com.h"

#include <ocidl.h>
#include <strmif.h>

#include <string>
#include <vector>

struct FakeFilterBehaviour {
    std::string name;          // names its events
    bool specify_pages = true; // offers ISpecifyPropertyPages
    HRESULT pages_result = S_OK;
    std::vector<CLSID> pages;
};

class FakeFilter : public FakeUnknown<IBaseFilter, ISpecifyPropertyPages> {
  public:
    explicit FakeFilter(const FakeFilterBehaviour& behaviour);
    ~FakeFilter() override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

    // IBaseFilter and its bases: nothing of it is used.
    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP Stop() override { return E_NOTIMPL; }
    STDMETHODIMP Pause() override { return E_NOTIMPL; }
    STDMETHODIMP Run(REFERENCE_TIME) override { return E_NOTIMPL; }
    STDMETHODIMP GetState(DWORD, FILTER_STATE*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSyncSource(IReferenceClock*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSyncSource(IReferenceClock**) override { return E_NOTIMPL; }
    STDMETHODIMP EnumPins(IEnumPins**) override { return E_NOTIMPL; }
    STDMETHODIMP FindPin(LPCWSTR, IPin**) override { return E_NOTIMPL; }
    STDMETHODIMP QueryFilterInfo(FILTER_INFO*) override { return E_NOTIMPL; }
    STDMETHODIMP JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

    FakeFilterBehaviour behaviour;

  protected:
    void* FindInterface(REFIID iid) override;
};
