// SPDX-License-Identifier: BSD-2-Clause
#include "filters/base/dialog_page.h"

#include <cstring>
#include <cwchar>

namespace velm {
namespace {

// PROPPAGEINFO strings belong to the caller, who frees them with CoTaskMemFree.
wchar_t* CoTaskCopy(const wchar_t* text) {
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (copy != nullptr) std::memcpy(copy, text, bytes);
    return copy;
}

} // namespace

DialogPage::~DialogPage() {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
}

void* DialogPage::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyPage))
        return static_cast<IPropertyPage*>(this);
    return nullptr;
}

STDMETHODIMP DialogPage::SetPageSite(IPropertyPageSite* site) {
    // A frame sites a page once and takes the site back before giving another.
    if (site != nullptr && site_) return E_UNEXPECTED;
    site_ = ComPtr<IPropertyPageSite>(site);
    return S_OK;
}

STDMETHODIMP DialogPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (rect == nullptr) return E_POINTER;
    if (window_ != nullptr) return E_UNEXPECTED;
    HWND window = CreateDialogParamA(ModuleInstance(), MAKEINTRESOURCEA(dialog_), parent,
                                     DialogProc, reinterpret_cast<LPARAM>(this));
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

STDMETHODIMP DialogPage::Deactivate() {
    // The frame may have destroyed its windows, and the page's with them.
    // Destroying the dialog also ends its timers.
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    return S_OK;
}

STDMETHODIMP DialogPage::GetPageInfo(PROPPAGEINFO* info) {
    if (info == nullptr) return E_POINTER;
    wchar_t* title = CoTaskCopy(title_);
    if (title == nullptr) return E_OUTOFMEMORY;
    info->pszTitle = title;
    info->size = PageSize();
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP DialogPage::Show(UINT command) {
    if (window_ == nullptr) return E_UNEXPECTED;
    ShowWindow(window_, int(command));
    return S_OK;
}

STDMETHODIMP DialogPage::Move(LPCRECT rect) {
    if (rect == nullptr) return E_POINTER;
    if (window_ == nullptr) return E_UNEXPECTED;
    MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
               TRUE);
    return S_OK;
}

STDMETHODIMP DialogPage::IsPageDirty() {
    return dirty_ ? S_OK : S_FALSE;
}

STDMETHODIMP DialogPage::Help(LPCOLESTR) {
    return E_NOTIMPL;
}

STDMETHODIMP DialogPage::TranslateAccelerator(MSG*) {
    return E_NOTIMPL;
}

void DialogPage::MarkDirty() {
    dirty_ = true;
    if (site_) site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

INT_PTR CALLBACK DialogPage::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* page = reinterpret_cast<DialogPage*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        page->window_ = window;
        page->OnInitDialog();
        return TRUE;
    }
    auto* page = reinterpret_cast<DialogPage*>(GetWindowLongPtrA(window, DWLP_USER));
    if (page == nullptr) return FALSE;
    if (message == WM_COMMAND) {
        if (!page->showing_) page->OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return page->OnMessage(message, wParam) ? TRUE : FALSE;
}

} // namespace velm
