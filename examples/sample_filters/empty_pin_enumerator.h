// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the pin
// enumerator of a filter without pins. The samples do no media work; they
// exist to carry property pages.
#pragma once

#include <strmif.h>

namespace velm_sample {

class EmptyPinEnumerator : public IEnumPins {
  public:
    EmptyPinEnumerator();

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumPins** copy) override;

  private:
    virtual ~EmptyPinEnumerator();

    LONG references_ = 1;
};

} // namespace velm_sample
