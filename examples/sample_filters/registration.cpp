// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: what regsvr32
// writes and removes. Each class gets HKCR\CLSID\{class}\InprocServer32;
// each filter also gets an instance key in the package's category,
// HKCR\CLSID\{category}\Instance\{filter}, with the "FriendlyName" and
// "CLSID" values that the system device enumerator's monikers read.
#include "examples/sample_filters/catalog.h"
#include "examples/sample_filters/sample_ids.h"
#include "examples/sample_filters/server_module.h"

#include <objbase.h>
#include <olectl.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace velm_sample {
namespace {

// Turns the catalog tables into registry entries and removes them again. Registration finds the
// module's path, then writes a class key for each filter and page and a category entry for each
// filter, returning at the first failure with the earlier keys left in place. Unregistration walks
// the same tables, deletes subkeys before their parents and looks at the shared category keys
// last. Both build their paths from GuidText, so they name the same keys.
std::string GuidText(REFGUID guid) {
    wchar_t wide[40] = {};
    StringFromGUID2(guid, wide, 40);
    char text[40] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

// The first call returns the size with the terminator, which the final resize drops: "Output"
// needs 7 bytes and ends with length 6. If that call fails, the one-byte string shrinks to an
// empty one.
std::string Narrow(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

bool SetString(HKEY key, const char* name, const std::string& value) {
    // The length of REG_SZ data includes the terminator, so a text of 6 bytes is stored as 7.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// Creates HKCR\path and sets its values, given as name and text pairs; a
// null name is the key's default value.
bool WriteKey(const std::string& path,
              std::initializer_list<std::pair<const char*, std::string>> values) {
    HKEY key = nullptr;
    // This call opens a key that already exists and creates missing parents on the path, so
    // registering twice rewrites the values and the category keys need no step of their own.
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool written = true;
    // SetString stands before the && so that the remaining values are still written after one
    // fails, while the result stays false.
    for (const auto& value : values) written = SetString(key, value.first, value.second) && written;
    RegCloseKey(key);
    return written;
}

bool RegisterClassKey(REFCLSID clsid, const std::string& name, const std::string& module) {
    const std::string key = "CLSID\\" + GuidText(clsid);
    // The InprocServer32 key is attempted only if the class key was written. "Apartment" tells COM
    // to run the objects in a single-threaded apartment.
    return WriteKey(key, {{nullptr, name}}) &&
           WriteKey(key + "\\InprocServer32", {{nullptr, module}, {"ThreadingModel", "Apartment"}});
}

void DeleteKeyIfEmpty(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    DWORD subkeys = 0;
    DWORD values = 0;
    const LONG result = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                         &values, nullptr, nullptr, nullptr, nullptr);
    // The handle is closed before the deletion, because a deleted key stays until its last handle
    // is closed.
    RegCloseKey(key);
    // RegDeleteKeyA refuses a key with subkeys but deletes one that merely holds values, so both
    // counts are checked.
    if (result == ERROR_SUCCESS && subkeys == 0 && values == 0)
        RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
}

const std::string& CategoryInstances() {
    // Built on the first call and then reused, so callers may hold the reference for as long as
    // the module is loaded.
    static const std::string path = "CLSID\\" + GuidText(kFilterCategory) + "\\Instance";
    return path;
}

} // namespace
} // namespace velm_sample

using namespace velm_sample;

STDAPI DllRegisterServer() {
    char module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(ModuleInstance(), module, MAX_PATH);
    // A path that does not fit is cut and reported with the full buffer size, so a length of
    // MAX_PATH is refused rather than registering a wrong file name.
    if (length == 0 || length >= MAX_PATH) return SELFREG_E_CLASS;

    for (size_t i = 0; i < kFilterCount; ++i) {
        const FilterDescription& filter = kFilters[i];
        const std::string name = Narrow(filter.name);
        const std::string clsid = GuidText(*filter.clsid);
        if (!RegisterClassKey(*filter.clsid, name, module)) return SELFREG_E_CLASS;
        // The category entry follows the class key, so a filter is listed only after its class has
        // been registered.
        if (!WriteKey(CategoryInstances() + "\\" + clsid,
                      {{"FriendlyName", name}, {"CLSID", clsid}}))
            return SELFREG_E_CLASS;
    }
    // Pages get a class key but no category entry; the Volume page is named "Volume page".
    for (size_t i = 0; i < kPageCount; ++i)
        if (!RegisterClassKey(*kPages[i].clsid, Narrow(kPages[i].title) + " page", module))
            return SELFREG_E_CLASS;
    return S_OK;
}

STDAPI DllUnregisterServer() {
    // Only the server's own keys go; the category keys only when nothing else
    // is registered in them.
    for (size_t i = 0; i < kFilterCount; ++i) {
        const std::string clsid = GuidText(*kFilters[i].clsid);
        // RegDeleteKeyA does not remove subkeys, so InprocServer32 has to go before its class key.
        // Results are ignored, which lets a partly registered server be removed as well.
        RegDeleteKeyA(HKEY_CLASSES_ROOT, (CategoryInstances() + "\\" + clsid).c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid + "\\InprocServer32").c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid).c_str());
    }
    for (size_t i = 0; i < kPageCount; ++i) {
        const std::string clsid = GuidText(*kPages[i].clsid);
        RegDeleteKeyA(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid + "\\InprocServer32").c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid).c_str());
    }
    // Instance goes first, because the category key above it counts as empty only once that subkey
    // is gone.
    DeleteKeyIfEmpty(CategoryInstances());
    DeleteKeyIfEmpty("CLSID\\" + GuidText(kFilterCategory));
    return S_OK;
}
