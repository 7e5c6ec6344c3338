// SPDX-License-Identifier: BSD-2-Clause
#include "filters/base/registration.h"

#include "configurator/framework/com_ptr.h"

#include <objbase.h>
#include <olectl.h>
#include <uuids.h>

namespace velm {
namespace {

// Writes and removes the registry entries of COM classes and of filters in their categories.
// Classes are written directly below HKCR\CLSID through WriteKey, while category entries go
// through the system's filter mapper, created afresh for each call. Removal works from the inner
// key outwards, and category keys are deleted only when KeyIsEmpty finds nothing left in them.
// Registry error codes are turned into HRESULTs on the way, so that callers can test them with
// FAILED.
HRESULT FromRegistry(LONG result) {
    // Win32 error codes are positive and would pass for success as an HRESULT: 5 has to become
    // 0x80070005.
    return result == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(result);
}

HRESULT SetString(HKEY key, const char* name, const std::string& value) {
    // The size of a REG_SZ value is in bytes and includes the terminating null, so "abc" is
    // written as 4.
    return FromRegistry(RegSetValueExA(key, name, 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>(value.size() + 1)));
}

// Creates HKCR\path with its default value and one named value.
HRESULT WriteKey(const std::string& path, const std::string& value, const char* name = nullptr,
                 const std::string& named = std::string()) {
    HKEY key = nullptr;
    HRESULT result = FromRegistry(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr,
                                                  REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                                  &key, nullptr));
    if (FAILED(result)) return result;
    result = SetString(key, nullptr, value);
    // Without a name only the default value is written, as for a class's own key.
    if (SUCCEEDED(result) && name != nullptr) result = SetString(key, name, named);
    RegCloseKey(key);
    return result;
}

bool KeyIsEmpty(const std::string& path, bool* exists) {
    HKEY key = nullptr;
    *exists =
        RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS;
    if (!*exists) return false;
    DWORD subkeys = 0, values = 0;
    const LONG result = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                         &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    // A failed query counts as not empty, so a key of unknown content is kept.
    return result == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

void DeleteKeyIfEmpty(const std::string& path) {
    bool exists = false;
    if (KeyIsEmpty(path, &exists)) RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
}

HRESULT CreateMapper(ComPtr<IFilterMapper2>* mapper) {
    return CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                            mapper->ReleaseAndGetVoidAddressOf());
}

} // namespace

std::string GuidText(REFGUID guid) {
    // The braced text of a GUID has 38 characters, 39 with its null, so 40 are enough here and in
    // the narrow copy.
    wchar_t wide[40] = {};
    StringFromGUID2(guid, wide, 40);
    char text[40] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

HRESULT RegisterComClass(REFCLSID clsid, const std::string& name, const std::string& module,
                         const char* threadingModel) {
    const std::string key = "CLSID\\" + GuidText(clsid);
    HRESULT result = WriteKey(key, name);
    if (SUCCEEDED(result))
        result = WriteKey(key + "\\InprocServer32", module, "ThreadingModel", threadingModel);
    // Whichever key failed, the caller gets the one self-registration error; the registry's own
    // code is not passed on.
    return SUCCEEDED(result) ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterComClass(REFCLSID clsid) {
    const std::string key = "CLSID\\" + GuidText(clsid);
    // RegDeleteKey refuses a key that still has subkeys, so InprocServer32 goes first.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
    bool exists = false;
    // The outcome is judged by whether the class's key is still there, not by the deletions'
    // results: unregistering a class that was never registered succeeds.
    KeyIsEmpty(key, &exists);
    return exists ? SELFREG_E_CLASS : S_OK;
}

HRESULT RegisterFilterInCategory(REFCLSID category, REFCLSID filter, const wchar_t* name,
                                 const REGFILTER2& description) {
    ComPtr<IFilterMapper2> mapper;
    HRESULT result = CreateMapper(&mapper);
    if (FAILED(result)) return result;
    // With no instance name given, the mapper names the entry after the filter's CLSID.
    return mapper->RegisterFilter(filter, name, nullptr, &category, nullptr, &description);
}

HRESULT UnregisterFilterFromCategory(REFCLSID category, REFCLSID filter) {
    ComPtr<IFilterMapper2> mapper;
    HRESULT result = CreateMapper(&mapper);
    if (SUCCEEDED(result)) {
        result = mapper->UnregisterFilter(&category, nullptr, filter);
        // Not registered there (any more) is what was wanted.
        if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) result = S_OK;
    }
    // The category keys go too when this filter was the last in them; the
    // system's own categories always hold others.
    const std::string categoryKey = "CLSID\\" + GuidText(category);
    // Instance goes before its parent, which would not count as empty while it held this subkey.
    // This is tried even when the mapper failed, and does not change the result.
    DeleteKeyIfEmpty(categoryKey + "\\Instance");
    DeleteKeyIfEmpty(categoryKey);
    return result;
}

} // namespace velm
