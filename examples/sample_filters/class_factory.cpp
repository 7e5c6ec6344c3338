// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the class factory.
#include "examples/sample_filters/class_factory.h"

#include "examples/sample_filters/server_module.h"

namespace velm_sample {

ClassFactory::ClassFactory(REFCLSID clsid, CreateFunction create)
    : clsid_(clsid), create_(create) {}

void* ClassFactory::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory))
        return static_cast<IClassFactory*>(this);
    return nullptr;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // None of the samples is written to be aggregated.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return create_(clsid_, iid, object);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
    if (lock)
        HoldServer();
    else
        ReleaseServer();
    return S_OK;
}

} // namespace velm_sample
