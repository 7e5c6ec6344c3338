// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the class
// identifiers and names that the sample server registers. Sample code, not
// part of the product.
#pragma once

#include <windows.h>

namespace velm_sample {

// The package's filter category, under which the samples appear.
// {3F0DBE75-F39C-4B92-911C-C3250E1EB7FC}
constexpr GUID kFilterCategory = {
    0x3F0DBE75, 0xF39C, 0x4B92, {0x91, 0x1C, 0xC3, 0x25, 0x0E, 0x1E, 0xB7, 0xFC}};

// {1527EF8E-8748-4EAA-A312-836E87886871}
constexpr CLSID kDecoderFilter = {
    0x1527EF8E, 0x8748, 0x4EAA, {0xA3, 0x12, 0x83, 0x6E, 0x87, 0x88, 0x68, 0x71}};
// {2F90625E-8D67-482E-9BB0-0046EF7EED0A}
constexpr CLSID kPartlyBrokenFilter = {
    0x2F90625E, 0x8D67, 0x482E, {0x9B, 0xB0, 0x00, 0x46, 0xEF, 0x7E, 0xED, 0x0A}};
// {7D0C8343-C1CB-4BAF-B3EE-8492DC940B9D}
constexpr CLSID kPagelessFilter = {
    0x7D0C8343, 0xC1CB, 0x4BAF, {0xB3, 0xEE, 0x84, 0x92, 0xDC, 0x94, 0x0B, 0x9D}};

// {7F6E2047-FB8A-451D-AD91-BEBCCE182229}
constexpr CLSID kGeneralPage = {
    0x7F6E2047, 0xFB8A, 0x451D, {0xAD, 0x91, 0xBE, 0xBC, 0xCE, 0x18, 0x22, 0x29}};
// {89615CDB-640D-41C4-973D-26CDE891E5C7}
constexpr CLSID kOutputPage = {
    0x89615CDB, 0x640D, 0x41C4, {0x97, 0x3D, 0x26, 0xCD, 0xE8, 0x91, 0xE5, 0xC7}};
// {B88AB2C1-F6EA-4688-B5C3-4CFC341512A0}
constexpr CLSID kUnavailablePage = {
    0xB88AB2C1, 0xF6EA, 0x4688, {0xB5, 0xC3, 0x4C, 0xFC, 0x34, 0x15, 0x12, 0xA0}};
// {DE532337-ADE3-4FED-BB84-FCB3C821C5D0}
constexpr CLSID kVolumePage = {
    0xDE532337, 0xADE3, 0x4FED, {0xBB, 0x84, 0xFC, 0xB3, 0xC8, 0x21, 0xC5, 0xD0}};

// Where the pages keep their settings, below HKEY_CURRENT_USER.
constexpr const char kDecoderSettingsKey[] = "Software\\Velm\\Sample Filters\\Decoder";
constexpr const char kPartlyBrokenSettingsKey[] = "Software\\Velm\\Sample Filters\\Partly Broken";

} // namespace velm_sample
