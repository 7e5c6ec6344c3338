// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the entry points
// that COM calls on the in-process server (the server's count of live
// objects and locks is the package's filter base's).
#include "examples/sample_filters/catalog.h"
#include "filters/base/class_factory.h"
#include "filters/base/server_module.h"

#include <objbase.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        velm::SetModuleInstance(instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    const velm::CreateFunction create = velm_sample::FindCreateFunction(clsid);
    if (create == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    return velm::HandOutNew(new velm::ClassFactory(clsid, create), iid, object);
}

STDAPI DllCanUnloadNow() {
    return velm::CanUnloadServer() ? S_OK : S_FALSE;
}
