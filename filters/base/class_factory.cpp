// SPDX-License-Identifier: BSD-2-Clause
#include "filters/base/class_factory.h"

namespace velm {

void* ClassFactory::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory))
        return static_cast<IClassFactory*>(this);
    return nullptr;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The filters are not written to be aggregated.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return create_(iid, object);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
    if (lock)
        HoldServer();
    else
        ReleaseServer();
    return S_OK;
}

} // namespace velm
