// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the pages'
// settings, REG_DWORD values in the current user's registry.
#pragma once

#include <windows.h>

namespace velm_sample {

// The value under HKCU\key, or fallback when it is missing or not a REG_DWORD.
DWORD ReadSetting(const char* key, const char* name, DWORD fallback);

// Creates the key when needed; false when the value could not be written.
bool WriteSetting(const char* key, const char* name, DWORD value);

} // namespace velm_sample
