// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the three filters
// and their four property pages.
#include "examples/sample_filters/catalog.h"

#include "examples/sample_filters/sample_filter.h"
#include "examples/sample_filters/sample_ids.h"
#include "examples/sample_filters/sample_page.h"
#include "examples/sample_filters/sample_resource_ids.h"

#include <iterator>

namespace velm_sample {
namespace {

// Describes the sample classes in constant tables and finds them by class identifier. A filter
// leads to the identifiers of its pages, a page to its fields, and a choice field to its texts.
// The lookups scan the tables in order and return pointers into them, which callers must not free,
// or null for an unknown class.
const char* const kOutputFormats[] = {"16-bit integer", "24-bit integer", "32-bit float"};

// The numbers are default, minimum and maximum, so Buffer Frames starts at 8 and ranges from 1 to
// 64.
const SettingField kGeneralFields[] = {
    {IDC_HIGH_QUALITY, FieldKind::Check, "High Quality", 0, 0, 1, nullptr},
    {IDC_BUFFER_FRAMES, FieldKind::Number, "Buffer Frames", 8, 1, 64, nullptr},
};
// The maximum of 2 is the position of the last of three texts and must rise when a format is
// added.
const SettingField kOutputFields[] = {
    {IDC_OUTPUT_FORMAT, FieldKind::Choice, "Output Format", 0, 0, 2, kOutputFormats},
};
const SettingField kVolumeFields[] = {
    {IDC_VOLUME, FieldKind::Number, "Volume", 100, 0, 100, nullptr},
};

const CLSID* const kDecoderPages[] = {&kGeneralPage, &kOutputPage};
// The page that cannot be activated comes first, so the host has to pass over a refused tab before
// it reaches Volume.
const CLSID* const kPartlyBrokenPages[] = {&kUnavailablePage, &kVolumePage};

} // namespace

// Pages of one filter share a settings key, so value names must differ between them.
const PageDescription kPages[] = {
    {&kGeneralPage,
     L"General",
     IDD_GENERAL_PAGE,
     {260, 110},
     kDecoderSettingsKey,
     kGeneralFields,
     std::size(kGeneralFields)},
    {&kOutputPage,
     L"Output",
     IDD_OUTPUT_PAGE,
     {260, 80},
     kDecoderSettingsKey,
     kOutputFields,
     std::size(kOutputFields)},
    // Describes itself like any page, but its dialog is missing, so Activate fails.
    {&kUnavailablePage,
     L"Unavailable",
     IDD_UNAVAILABLE_PAGE,
     {260, 80},
     kPartlyBrokenSettingsKey,
     nullptr,
     0},
    {&kVolumePage,
     L"Volume",
     IDD_VOLUME_PAGE,
     {260, 80},
     kPartlyBrokenSettingsKey,
     kVolumeFields,
     std::size(kVolumeFields)},
};
// The header declares the array without a size, so other sources cannot count it and need this
// constant.
const size_t kPageCount = std::size(kPages);

const FilterDescription kFilters[] = {
    {&kDecoderFilter, L"Velm Sample Decoder", kDecoderPages, std::size(kDecoderPages), true},
    {&kPartlyBrokenFilter, L"Velm Sample Partly Broken", kPartlyBrokenPages,
     std::size(kPartlyBrokenPages), true},
    {&kPagelessFilter, L"Velm Sample Without Pages", nullptr, 0, false},
};
const size_t kFilterCount = std::size(kFilters);

const FilterDescription* FindFilter(REFCLSID clsid) {
    for (size_t i = 0; i < kFilterCount; ++i)
        if (IsEqualCLSID(*kFilters[i].clsid, clsid)) return &kFilters[i];
    return nullptr;
}

const PageDescription* FindPage(REFCLSID clsid) {
    for (size_t i = 0; i < kPageCount; ++i)
        if (IsEqualCLSID(*kPages[i].clsid, clsid)) return &kPages[i];
    return nullptr;
}

velm::CreateFunction FindCreateFunction(REFCLSID clsid) {
    if (FindFilter(clsid) != nullptr) return CreateSampleFilter;
    if (FindPage(clsid) != nullptr) return CreateSamplePage;
    return nullptr;
}

} // namespace velm_sample
