// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: a filter object
// that has no pins and does no media work, but keeps the state, clock and
// graph that a filter graph gives it (the package's filter base does that)
// and names its property pages. A filter described without pages does not
// answer ISpecifyPropertyPages at all.
#pragma once

#include "examples/sample_filters/catalog.h"
#include "filters/base/base_filter.h"
#include "filters/base/com_object.h"

#include <ocidl.h>

namespace velm_sample {

HRESULT CreateSampleFilter(REFCLSID clsid, REFIID iid, void** object);

class SampleFilter : public velm::ComObject<velm::BaseFilter, ISpecifyPropertyPages> {
  public:
    explicit SampleFilter(const FilterDescription& description);

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

    int PinCount() override { return 0; }
    velm::BasePin* PinAt(int) override { return nullptr; }

  private:
    ~SampleFilter() override = default;
    void* FindInterface(REFIID iid) override;
    const CLSID& ClassId() const override { return *description_.clsid; }

    const FilterDescription& description_;
};

} // namespace velm_sample
