// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the entry points
// that COM calls on the in-process server.
#include "examples/sample_filters/server_module.h"

#include "examples/sample_filters/catalog.h"
#include "examples/sample_filters/class_factory.h"

#include <objbase.h>

namespace velm_sample {
namespace {

// Keeps the module handle and the hold count of the in-process server and serves COM's entry
// points from them. DllMain stores the handle that ModuleInstance returns, DllGetClassObject wraps
// the create function found for a class in a factory, and DllCanUnloadNow reads the count.
HINSTANCE g_instance = nullptr;
LONG g_holds = 0;

} // namespace

HINSTANCE ModuleInstance() {
    return g_instance;
}
void HoldServer() {
    // Interlocked, because objects may come and go on several threads at once.
    InterlockedIncrement(&g_holds);
}
void ReleaseServer() {
    InterlockedDecrement(&g_holds);
}

} // namespace velm_sample

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        velm_sample::g_instance = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    const velm_sample::CreateFunction create = velm_sample::FindCreateFunction(clsid);
    if (create == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    return velm_sample::HandOutNew(new velm_sample::ClassFactory(clsid, create), iid, object);
}

STDAPI DllCanUnloadNow() {
    return velm_sample::g_holds == 0 ? S_OK : S_FALSE;
}
