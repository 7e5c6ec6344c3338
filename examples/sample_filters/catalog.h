// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the classes that
// the server offers, described as data, so that the registration, the class
// factories, the filters and the pages all read the same tables.
#pragma once

#include "filters/base/class_factory.h"

#include <windows.h>

#include <cstddef>

namespace velm_sample {

enum class FieldKind {
    Check,  // a checkbox: 0 or 1
    Number, // an edit control: a whole number in [minimum, maximum]
    Choice, // a drop-down list: the position of the chosen text
};

// One setting that a page shows in a control and keeps as a REG_DWORD value
// under its settings key in HKEY_CURRENT_USER.
struct SettingField {
    int control;
    FieldKind kind;
    const char* value_name;
    DWORD default_value;
    DWORD minimum;
    DWORD maximum;              // for a choice, the position of its last text
    const char* const* choices; // choice texts, maximum + 1 of them
};

struct PageDescription {
    const CLSID* clsid;
    const wchar_t* title;
    int dialog; // dialog template of the page's window
    SIZE size;  // pixels, as GetPageInfo reports it
    const char* settings_key;
    const SettingField* fields;
    size_t field_count;
};

struct FilterDescription {
    const CLSID* clsid;
    const wchar_t* name; // the friendly name in the category
    const CLSID* const* pages;
    ULONG page_count;
    bool offers_pages; // answers ISpecifyPropertyPages
};

extern const FilterDescription kFilters[];
extern const size_t kFilterCount;
extern const PageDescription kPages[];
extern const size_t kPageCount;

const FilterDescription* FindFilter(REFCLSID clsid);
const PageDescription* FindPage(REFCLSID clsid);

// The creation function for one of the classes above, or null.
velm::CreateFunction FindCreateFunction(REFCLSID clsid);

} // namespace velm_sample
