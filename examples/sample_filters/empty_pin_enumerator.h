// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the pin
// enumerator of a filter without pins. The samples do no media work; they
// exist to carry property pages.
#pragma once

#include "examples/sample_filters/server_object.h"

#include <strmif.h>

namespace velm_sample {

class EmptyPinEnumerator : public ServerObject<IEnumPins> {
  public:
    STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumPins** copy) override;

  private:
    void* FindInterface(REFIID iid) override;
};

} // namespace velm_sample
