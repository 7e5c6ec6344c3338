// SPDX-License-Identifier: BSD-2-Clause
// The filters registered under one DirectShow filter category, as the
// system device enumerator lists them: every moniker that binds to a filter
// and has a readable friendly name, in the enumerator's order.
#pragma once

#include "configurator/framework/com_ptr.h"

#include <strmif.h>

#include <functional>

namespace velm {

class CategoryEnumerator {
  public:
    enum class Opened { Yes, NoSystemEnumerator, NoClassEnumerator };

    // Makes the system device enumerator and its enumerator of the category.
    // An empty category opens without a class enumerator and lists nothing.
    Opened Open(REFGUID category);

    // Calls found with each filter and its friendly name in 8-bit text, cut
    // to the filter list's buffer. Monikers that do not bind to a filter,
    // have no property bag or no readable "FriendlyName" are skipped. The
    // filter is released once found returns.
    void ForEachFilter(const std::function<void(IBaseFilter* filter, const char* name)>& found);

  private:
    // Both stay until the enumerator is destroyed, the class enumerator
    // released first.
    ComPtr<ICreateDevEnum> device_enumerator_;
    ComPtr<IEnumMoniker> class_enumerator_;
};

} // namespace velm
