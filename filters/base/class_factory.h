// SPDX-License-Identifier: BSD-2-Clause
// The class factory that COM gets for each class of a filter module.
#pragma once

#include "filters/base/com_object.h"

namespace velm {

// Makes a new object and hands out the interface asked for.
using CreateFunction = HRESULT (*)(REFIID iid, void** object);

class ClassFactory : public ComObject<IClassFactory> {
  public:
    explicit ClassFactory(CreateFunction create) : create_(create) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    STDMETHODIMP LockServer(BOOL lock) override;

  private:
    void* FindInterface(REFIID iid) override;

    CreateFunction create_;
};

} // namespace velm
