// SPDX-License-Identifier: BSD-2-Clause
// The class factory that COM gets for each class of a filter module.
#pragma once

#include "filters/base/com_object.h"

namespace velm {

// Makes a new object of the class clsid (one function may serve several
// classes) and hands out the interface asked for.
using CreateFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);

class ClassFactory : public ComObject<IClassFactory> {
  public:
    ClassFactory(REFCLSID clsid, CreateFunction create) : clsid_(clsid), create_(create) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    STDMETHODIMP LockServer(BOOL lock) override;

  private:
    void* FindInterface(REFIID iid) override;

    CLSID clsid_;
    CreateFunction create_;
};

} // namespace velm
