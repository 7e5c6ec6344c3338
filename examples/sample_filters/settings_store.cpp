// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: settings in the
// current user's registry.
#include "examples/sample_filters/settings_store.h"

namespace velm_sample {

// Reads and writes one REG_DWORD at a time below HKEY_CURRENT_USER, opening and closing the key
// within each call so that no handle is kept.
DWORD ReadSetting(const char* key, const char* name, DWORD fallback) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return fallback;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG result =
        RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(opened);
    // The value must be a REG_DWORD of exactly four bytes; a shorter one would leave part of value
    // at its initial zero.
    return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : fallback;
}

bool WriteSetting(const char* key, const char* name, DWORD value) {
    HKEY opened = nullptr;
    // Opens the key if it exists and creates it otherwise, asking for no right beyond setting
    // values.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExA(opened, name, 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(opened);
    return result == ERROR_SUCCESS;
}

} // namespace velm_sample
