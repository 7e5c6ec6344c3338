// SPDX-License-Identifier: BSD-2-Clause
#include "filters/mpeg_audio/decoder_settings.h"

#include "filters/mpeg_audio/decoder_ids.h"

#include <windows.h>

namespace velm {
namespace {

// Moves a DecoderSettings between memory and three DWORD values under one registry key of the
// current user. ReadDecoderSettings starts from the struct's defaults and replaces a field only
// when ReadValue succeeds and the number is in range, so one bad value does not spoil the others.
// WriteDecoderSettings stops at the first value that fails and returns false, leaving those
// already written in place.
bool ReadValue(HKEY key, const char* name, DWORD* value) {
    DWORD type = 0, size = sizeof *value;
    // Type and size count as well as success: a two-byte binary value would also be read without
    // error, but fill only part of the DWORD.
    return RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof *value;
}

bool WriteValue(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

} // namespace

DecoderSettings ReadDecoderSettings() {
    DecoderSettings settings;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return settings;
    DWORD value = 0;
    // A stored 2 names no LibraryChoice, so it is not cast and kPrecise stays.
    if (ReadValue(key, kLibraryValue, &value) && value <= 1)
        settings.library = static_cast<LibraryChoice>(value);
    if (ReadValue(key, kChannelsValue, &value) && value < kChannelChoiceCount)
        settings.channels = static_cast<ChannelChoice>(value);
    if (ReadValue(key, kGaplessValue, &value) && value <= 1) settings.gapless = value == 1;
    RegCloseKey(key);
    return settings;
}

bool WriteDecoderSettings(const DecoderSettings& settings) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool written = WriteValue(key, kLibraryValue, static_cast<DWORD>(settings.library)) &&
                         WriteValue(key, kChannelsValue, static_cast<DWORD>(settings.channels)) &&
                         WriteValue(key, kGaplessValue, settings.gapless ? 1 : 0);
    RegCloseKey(key);
    return written;
}

} // namespace velm
