// SPDX-License-Identifier: BSD-2-Clause
// The enumerators that a filter hands out: of its pins, and of a pin's
// media types. Each holds what it enumerates from a snapshot taken when it
// was made (a pin list keeps its filter alive).
#pragma once

#include "configurator/framework/com_ptr.h"
#include "filters/base/com_object.h"
#include "filters/base/media_type.h"

#include <strmif.h>

#include <vector>

namespace velm {

class PinEnumerator : public ComObject<IEnumPins> {
  public:
    explicit PinEnumerator(std::vector<ComPtr<IPin>> pins, size_t position = 0)
        : pins_(std::move(pins)), position_(position) {}

    STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumPins** copy) override;

  private:
    void* FindInterface(REFIID iid) override;

    std::vector<ComPtr<IPin>> pins_;
    size_t position_;
};

class MediaTypeEnumerator : public ComObject<IEnumMediaTypes> {
  public:
    explicit MediaTypeEnumerator(std::vector<MediaType> types, size_t position = 0)
        : types_(std::move(types)), position_(position) {}

    STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumMediaTypes** copy) override;

  private:
    void* FindInterface(REFIID iid) override;

    std::vector<MediaType> types_;
    size_t position_;
};

} // namespace velm
