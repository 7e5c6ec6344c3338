// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the property page.
#include "examples/sample_filters/sample_page.h"

#include "examples/sample_filters/settings_store.h"

#include <utility>

namespace velm_sample {
namespace {

// Carries a page's settings between the registry, values_ and the dialog controls. SetObjects
// loads the values held to their ranges, ShowValues puts them into the controls, OnCommand has
// ReadValue fetch an edited one, and Apply writes them back. values_ is the working copy and needs
// no window; its index i belongs to field i of the description.
DWORD Clamp(DWORD value, const SettingField& field) {
    if (value < field.minimum) return field.minimum;
    if (value > field.maximum) return field.maximum;
    return value;
}

} // namespace

HRESULT CreateSamplePage(REFCLSID clsid, REFIID iid, void** object) {
    const PageDescription* description = FindPage(clsid);
    if (description == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    return velm::HandOutNew(new SamplePage(*description), iid, object);
}

SamplePage::SamplePage(const PageDescription& description)
    : DialogPage(description.dialog, description.title), description_(description),
      values_(description.field_count, 0) {}

SIZE SamplePage::PageSize() {
    return description_.size;
}

STDMETHODIMP SamplePage::SetObjects(ULONG count, IUnknown** objects) {
    if (count == 0) {
        filter_ = nullptr;
        return S_OK;
    }
    if (objects == nullptr || objects[0] == nullptr) return E_POINTER;
    // The settings are those of a filter; the page shows them for the first object.
    ComPtr<IBaseFilter> filter;
    // The filter is only checked and held, as Apply refuses to write without one; the values come
    // from the description's registry key. On failure the previous filter_ stays.
    if (FAILED(objects[0]->QueryInterface(IID_IBaseFilter, filter.ReleaseAndGetVoidAddressOf())))
        return E_NOINTERFACE;
    filter_ = std::move(filter);

    for (size_t i = 0; i < description_.field_count; ++i) {
        const SettingField& field = description_.fields[i];
        // A stored number may lie outside the field's range. ShowValues uses a Choice value as a
        // list index, so it is clamped here.
        values_[i] = Clamp(
            ReadSetting(description_.settings_key, field.value_name, field.default_value), field);
    }
    dirty_ = false;
    // Without a window the values wait in values_ until OnInitDialog shows them.
    if (window_ != nullptr) ShowValues();
    return S_OK;
}

STDMETHODIMP SamplePage::Apply() {
    if (!filter_) return E_UNEXPECTED;
    if (!dirty_) return S_OK;
    bool written = true;
    // WriteSetting stands before the && so that each field is still written after an earlier one
    // failed. With the operands swapped, the first failure would skip the rest.
    for (size_t i = 0; i < description_.field_count; ++i)
        written = WriteSetting(description_.settings_key, description_.fields[i].value_name,
                               values_[i]) &&
                  written;
    if (!written) return E_FAIL; // stays dirty: nothing the user changed is lost
    dirty_ = false;
    return S_OK;
}

void SamplePage::OnInitDialog() {
    for (size_t i = 0; i < description_.field_count; ++i) {
        const SettingField& field = description_.fields[i];
        HWND control = GetDlgItem(window_, field.control);
        if (field.kind == FieldKind::Choice) {
            // Entries are added from 0 up to and including maximum, so a maximum of 2 needs three
            // strings in choices. The value doubles as the list index, which requires a list that
            // does not sort.
            for (DWORD choice = 0; choice <= field.maximum; ++choice)
                SendMessageA(control, CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(field.choices[choice]));
        } else if (field.kind == FieldKind::Number) {
            // Ten characters are enough for 4294967295, the largest DWORD.
            SendMessageA(control, EM_SETLIMITTEXT, 10, 0);
        }
    }
    ShowValues();
}

void SamplePage::ShowValues() {
    // Filling an edit control sends EN_CHANGE, the notification OnCommand takes for an edit.
    // showing_ marks the time in which such changes are the page's own.
    showing_ = true;
    for (size_t i = 0; i < description_.field_count; ++i) {
        const SettingField& field = description_.fields[i];
        switch (field.kind) {
        case FieldKind::Check:
            CheckDlgButton(window_, field.control, values_[i] != 0 ? BST_CHECKED : BST_UNCHECKED);
            break;
        case FieldKind::Number:
            SetDlgItemInt(window_, field.control, values_[i], FALSE);
            break;
        case FieldKind::Choice:
            SendDlgItemMessageA(window_, field.control, CB_SETCURSEL, values_[i], 0);
            break;
        }
    }
    showing_ = false;
}

void SamplePage::OnCommand(int control, int notification) {
    for (size_t i = 0; i < description_.field_count; ++i) {
        const SettingField& field = description_.fields[i];
        if (field.control != control) continue;
        const bool edited = (field.kind == FieldKind::Check && notification == BN_CLICKED) ||
                            (field.kind == FieldKind::Number && notification == EN_CHANGE) ||
                            (field.kind == FieldKind::Choice && notification == CBN_SELCHANGE);
        // Other notifications from the same control, such as focus changes, must not make the page
        // dirty.
        if (!edited) return;
        ReadValue(i);
        MarkDirty();
        return;
    }
}

void SamplePage::ReadValue(size_t index) {
    const SettingField& field = description_.fields[index];
    switch (field.kind) {
    case FieldKind::Check:
        values_[index] = IsDlgButtonChecked(window_, field.control) == BST_CHECKED ? 1 : 0;
        break;
    case FieldKind::Number: {
        // Text that is no number leaves the last good value; numbers out of
        // range are held at the nearest end.
        BOOL isNumber = FALSE;
        const UINT number = GetDlgItemInt(window_, field.control, &isNumber, FALSE);
        if (isNumber) values_[index] = Clamp(number, field);
        break;
    }
    case FieldKind::Choice: {
        const LRESULT choice = SendDlgItemMessageA(window_, field.control, CB_GETCURSEL, 0, 0);
        // CB_ERR means that nothing is selected; the former value then stays.
        if (choice != CB_ERR) values_[index] = Clamp(static_cast<DWORD>(choice), field);
        break;
    }
    }
}

} // namespace velm_sample
