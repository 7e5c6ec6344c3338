// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: a property page
// that shows the settings of one page description in a dialog of its own
// and keeps them in the current user's registry. Edits make the page dirty
// and tell the page site; Apply writes the settings and makes it clean.
#pragma once

#include "examples/sample_filters/catalog.h"
#include "filters/base/dialog_page.h"

#include <strmif.h>

#include <vector>

namespace velm_sample {

HRESULT CreateSamplePage(REFCLSID clsid, REFIID iid, void** object);

class SamplePage : public velm::DialogPage {
  public:
    explicit SamplePage(const PageDescription& description);

    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Apply() override;

  private:
    SIZE PageSize() override;
    void OnInitDialog() override;
    void OnCommand(int control, int notification) override;
    void ShowValues();
    void ReadValue(size_t field);

    const PageDescription& description_;
    ComPtr<IBaseFilter> filter_; // the object whose settings the page shows
    std::vector<DWORD> values_;  // one per field, as edited
};

} // namespace velm_sample
