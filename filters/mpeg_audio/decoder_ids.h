// SPDX-License-Identifier: BSD-2-Clause
// The identifiers and names of the package's MPEG audio decoder filter.
#pragma once

#include <windows.h>

namespace velm {

// The filter and its property page.
// {6E5A4C1B-9F2D-4D83-A7B1-2C9E0F4D5B61}
constexpr CLSID kMpegAudioDecoderClsid = {
    0x6E5A4C1B, 0x9F2D, 0x4D83, {0xA7, 0xB1, 0x2C, 0x9E, 0x0F, 0x4D, 0x5B, 0x61}};
// {A3C7E2D4-5B18-4F6A-9C0E-7D21B8F3A945}
constexpr CLSID kMpegAudioPageClsid = {
    0xA3C7E2D4, 0x5B18, 0x4F6A, {0x9C, 0x0E, 0x7D, 0x21, 0xB8, 0xF3, 0xA9, 0x45}};

// The package's filter category, which VelmConfig lists.
// {3F0DBE75-F39C-4B92-911C-C3250E1EB7FC}
constexpr GUID kPackageFilterCategory = {
    0x3F0DBE75, 0xF39C, 0x4B92, {0x91, 0x1C, 0xC3, 0x25, 0x0E, 0x1E, 0xB7, 0xFC}};

// MEDIASUBTYPE_MP3, the wave format tag 0x55 as a subtype (not in mingw-w64's uuids.h).
constexpr GUID kMediaSubtypeMp3 = {
    0x00000055, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// MEDIASUBTYPE_MPEG2_AUDIO (ksuuids.h needs the definitions of uuids.h).
constexpr GUID kMediaSubtypeMpeg2Audio = {
    0xE06D802B, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};

constexpr const wchar_t kFilterName[] = L"Velm Q8 MPEG Audio Decoder";
constexpr const wchar_t kPageTitle[] = L"MPEG Audio";

// The filter's settings, below HKEY_CURRENT_USER.
constexpr const char kSettingsKey[] = "Software\\Velm\\MPEG Audio Decoder";

} // namespace velm
