// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the class factory
// that COM gets for each of the server's classes.
#pragma once

#include "examples/sample_filters/server_object.h"

#include <windows.h>
#include <unknwn.h>

namespace velm_sample {

// Makes a new object of one class and hands out the interface asked for.
using CreateFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);

class ClassFactory : public ServerObject<IClassFactory> {
  public:
    ClassFactory(REFCLSID clsid, CreateFunction create);

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    STDMETHODIMP LockServer(BOOL lock) override;

  private:
    void* FindInterface(REFIID iid) override;

    CLSID clsid_;
    CreateFunction create_;
};

} // namespace velm_sample
