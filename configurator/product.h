// SPDX-License-Identifier: BSD-2-Clause
// Fixed values of the configurator: its name, the filter category of the
// package, the locale handed to property pages.
#pragma once

#include <windows.h>

namespace velm {

constexpr const char kProductName[] = "Velm Q8 4.5";
constexpr const char kTitleFormat[] = "%s %s";
constexpr const char kTitleSuffix[] = "Configurator";

// The DirectShow filter category under which the package registers its filters.
// {3F0DBE75-F39C-4B92-911C-C3250E1EB7FC}
constexpr GUID kFilterCategory = {
    0x3F0DBE75, 0xF39C, 0x4B92, {0x91, 0x1C, 0xC3, 0x25, 0x0E, 0x1E, 0xB7, 0xFC}};

constexpr LCID kPageLocale = LOCALE_SYSTEM_DEFAULT; // 0x0800

} // namespace velm
