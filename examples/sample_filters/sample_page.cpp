// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: the property page.
#include "examples/sample_filters/sample_page.h"

#include "examples/sample_filters/settings_store.h"
#include "filters/base/server_module.h"

#include <strmif.h>

#include <cstring>
#include <cwchar>

namespace velm_sample {
namespace {

// PROPPAGEINFO strings belong to the caller, who frees them with CoTaskMemFree.
wchar_t* CoTaskCopy(const wchar_t* text) {
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    wchar_t* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (copy != nullptr) std::memcpy(copy, text, bytes);
    return copy;
}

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
    : description_(description), values_(description.field_count, 0) {}

SamplePage::~SamplePage() {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    if (site_ != nullptr) site_->Release();
    if (filter_ != nullptr) filter_->Release();
}

void* SamplePage::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyPage))
        return static_cast<IPropertyPage*>(this);
    return nullptr;
}

STDMETHODIMP SamplePage::SetPageSite(IPropertyPageSite* site) {
    if (site == nullptr) {
        if (site_ != nullptr) site_->Release();
        site_ = nullptr;
        return S_OK;
    }
    // A frame sites a page once and takes the site back before giving another.
    if (site_ != nullptr) return E_UNEXPECTED;
    site->AddRef();
    site_ = site;
    return S_OK;
}

STDMETHODIMP SamplePage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (rect == nullptr) return E_POINTER;
    if (window_ != nullptr) return E_UNEXPECTED;
    // The dialog is a hidden child control of whatever frame hosts the page,
    // modal or not; the frame shows it through Show.
    HWND window = CreateDialogParamA(velm::ModuleInstance(), MAKEINTRESOURCEA(description_.dialog),
                                     parent, DialogProc, reinterpret_cast<LPARAM>(this));
    if (window == nullptr) {
        window_ = nullptr;
        const DWORD error = GetLastError();
        return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    window_ = window;
    MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
               FALSE);
    return S_OK;
}

STDMETHODIMP SamplePage::Deactivate() {
    // The frame may have destroyed its windows, and the page's with them.
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    return S_OK;
}

STDMETHODIMP SamplePage::GetPageInfo(PROPPAGEINFO* info) {
    if (info == nullptr) return E_POINTER;
    wchar_t* title = CoTaskCopy(description_.title);
    if (title == nullptr) return E_OUTOFMEMORY;
    info->pszTitle = title;
    info->size = description_.size;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP SamplePage::SetObjects(ULONG count, IUnknown** objects) {
    if (count == 0) {
        if (filter_ != nullptr) filter_->Release();
        filter_ = nullptr;
        return S_OK;
    }
    if (objects == nullptr || objects[0] == nullptr) return E_POINTER;
    // The settings are those of a filter; the page shows them for the first object.
    IBaseFilter* filter = nullptr;
    if (FAILED(objects[0]->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
        return E_NOINTERFACE;
    if (filter_ != nullptr) filter_->Release();
    filter_ = filter;

    for (size_t i = 0; i < description_.field_count; ++i) {
        const SettingField& field = description_.fields[i];
        values_[i] = Clamp(
            ReadSetting(description_.settings_key, field.value_name, field.default_value), field);
    }
    dirty_ = false;
    if (window_ != nullptr) ShowValues();
    return S_OK;
}

STDMETHODIMP SamplePage::Show(UINT command) {
    if (window_ == nullptr) return E_UNEXPECTED;
    ShowWindow(window_, static_cast<int>(command));
    return S_OK;
}

STDMETHODIMP SamplePage::Move(LPCRECT rect) {
    if (rect == nullptr) return E_POINTER;
    if (window_ == nullptr) return E_UNEXPECTED;
    MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
               TRUE);
    return S_OK;
}

STDMETHODIMP SamplePage::IsPageDirty() {
    return dirty_ ? S_OK : S_FALSE;
}

STDMETHODIMP SamplePage::Apply() {
    if (filter_ == nullptr) return E_UNEXPECTED;
    if (!dirty_) return S_OK;
    bool written = true;
    for (size_t i = 0; i < description_.field_count; ++i)
        written = WriteSetting(description_.settings_key, description_.fields[i].value_name,
                               values_[i]) &&
                  written;
    if (!written) return E_FAIL; // stays dirty: nothing the user changed is lost
    dirty_ = false;
    return S_OK;
}

STDMETHODIMP SamplePage::Help(LPCOLESTR) {
    return E_NOTIMPL;
}

STDMETHODIMP SamplePage::TranslateAccelerator(MSG*) {
    return E_NOTIMPL;
}

INT_PTR CALLBACK SamplePage::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SamplePage* page = reinterpret_cast<SamplePage*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        page->window_ = window;
        page->InitControls();
        page->ShowValues();
        return TRUE;
    }
    SamplePage* page = reinterpret_cast<SamplePage*>(GetWindowLongPtrA(window, DWLP_USER));
    if (page == nullptr) return FALSE;
    if (message == WM_COMMAND) {
        page->OnControlChanged(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

void SamplePage::InitControls() {
    for (size_t i = 0; i < description_.field_count; ++i) {
        const SettingField& field = description_.fields[i];
        HWND control = GetDlgItem(window_, field.control);
        if (field.kind == FieldKind::Choice) {
            for (DWORD choice = 0; choice <= field.maximum; ++choice)
                SendMessageA(control, CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(field.choices[choice]));
        } else if (field.kind == FieldKind::Number) {
            SendMessageA(control, EM_SETLIMITTEXT, 10, 0);
        }
    }
}

void SamplePage::ShowValues() {
    showing_values_ = true;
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
    showing_values_ = false;
}

void SamplePage::OnControlChanged(int control, int notification) {
    if (showing_values_) return;
    for (size_t i = 0; i < description_.field_count; ++i) {
        const SettingField& field = description_.fields[i];
        if (field.control != control) continue;
        const bool edited = (field.kind == FieldKind::Check && notification == BN_CLICKED) ||
                            (field.kind == FieldKind::Number && notification == EN_CHANGE) ||
                            (field.kind == FieldKind::Choice && notification == CBN_SELCHANGE);
        if (!edited) return;
        ReadValue(i);
        dirty_ = true;
        if (site_ != nullptr) site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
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
        if (choice != CB_ERR) values_[index] = Clamp(static_cast<DWORD>(choice), field);
        break;
    }
    }
}

} // namespace velm_sample
