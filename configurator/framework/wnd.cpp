// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/framework/wnd.h"

#include <unordered_map>

namespace {

// One user-interface thread: a plain map suffices.
std::unordered_map<HWND, CWnd*>& HandleMap() {
    // Built on first use, so it is ready whatever the order in which static objects are
    // initialised.
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// Thrown by CDataExchange::Fail and caught in UpdateData, so a failed exchange skips the remaining
// ones without each having to return a status.
struct DataExchangeFailure {};

} // namespace

CWnd::~CWnd() {
    if (m_hWnd == nullptr) return;
    // Let go of the handle first, so that the destruction's messages no
    // longer reach this half-destroyed object.
    HWND window = m_hWnd;
    // Set only for a subclassed window; a dialog's window keeps its procedure, which no longer
    // finds the object once the handle is unregistered.
    if (original_proc_ != nullptr) {
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_proc_));
        original_proc_ = nullptr;
    }
    UnregisterHandle();
    ::DestroyWindow(window);
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    auto found = HandleMap().find(window);
    // Looks up with find, because operator[] would add a null entry for each foreign window asked
    // about.
    return found == HandleMap().end() ? nullptr : found->second;
}

void CWnd::RegisterHandle(HWND window) {
    m_hWnd = window;
    HandleMap()[window] = this;
}

void CWnd::UnregisterHandle() {
    // The handle is the map's key, so the entry is erased before m_hWnd is cleared.
    if (m_hWnd != nullptr) HandleMap().erase(m_hWnd);
    m_hWnd = nullptr;
}

BOOL CWnd::SubclassWindow(HWND window) {
    // Keeps one object per window and one window per object. A null window, as GetDlgItem returns
    // for a missing control, is refused too.
    if (window == nullptr || m_hWnd != nullptr || FromHandlePermanent(window) != nullptr)
        return FALSE;
    RegisterHandle(window);
    original_proc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
    // A null previous procedure means the replacement failed, so the registration is undone.
    if (original_proc_ == nullptr) {
        UnregisterHandle();
        return FALSE;
    }
    return TRUE;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* object = FromHandlePermanent(window);
    if (object == nullptr || object->original_proc_ == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    WNDPROC original = object->original_proc_;
    const LRESULT result = CallWindowProcA(original, window, message, wParam, lParam);
    // WM_NCDESTROY is the last message a window receives. The original procedure has handled it
    // above and could free its own data; only then does the object let go, with PostNcDestroy
    // last.
    if (message == WM_NCDESTROY) {
        object->original_proc_ = nullptr;
        object->UnregisterHandle();
        object->PostNcDestroy();
    }
    return result;
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const DataExchangeFailure&) {
        // Exchanges completed before the failure are not undone.
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::DestroyWindow() {
    // Does not clear m_hWnd itself; the WM_NCDESTROY handling does that while ::DestroyWindow
    // runs.
    return m_hWnd != nullptr && ::DestroyWindow(m_hWnd);
}

BOOL AfxWalkPreTranslateTree(HWND stop, MSG* message) {
    // Goes from the innermost window outwards, so a child's object can consume a message before
    // its dialog sees it. A thread message has no window and is offered to nobody.
    for (HWND window = message->hwnd; window != nullptr; window = GetParent(window)) {
        CWnd* object = CWnd::FromHandlePermanent(window);
        if (object != nullptr && object->PreTranslateMessage(message)) return TRUE;
        // Tested after the offer, so stop itself is included; with null, as Run passes, the walk
        // goes on to the outermost window.
        if (window == stop) break;
    }
    return FALSE;
}

void CDataExchange::Fail() {
    throw DataExchangeFailure{};
}

void DDX_Control(CDataExchange* exchange, int controlId, CWnd& control) {
    if (control.m_hWnd != nullptr) return;
    HWND window = GetDlgItem(exchange->m_pDlgWnd->m_hWnd, controlId);
    // A missing control, or one already bound to another object, fails here and makes UpdateData
    // return FALSE.
    if (!control.SubclassWindow(window)) exchange->Fail();
}
