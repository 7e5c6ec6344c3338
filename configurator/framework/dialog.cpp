// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/framework/dialog.h"

#include "configurator/framework/tab_order.h"
#include "configurator/framework/win_app.h"

// Makes dialog windows from templates and can run them modally with its own message loop.
// CreateFromTemplate passes the object as the creation parameter; DialogProc binds it to the
// handle at WM_INITDIALOG and afterwards finds it through the handle map, handing messages to
// HandleMessage. DoModal and EndDialog share modal_loop_running_ and modal_result_: EndDialog
// records the result and clears the flag, and DoModal then leaves its loop and destroys the
// window.
CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

BOOL CDialog::CreateFromTemplate(UINT templateId, HWND parent) {
    m_nIDTemplate = templateId;
    LPCSTR name = MAKEINTRESOURCEA(templateId);
    // WM_INITDIALOG arrives inside this call, so m_hWnd is set and OnInitDialog has run by the
    // time it returns.
    HWND window = CreateDialogParamA(AfxFindResourceHandle(name, RT_DIALOG), name, parent,
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    return window != nullptr;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    // One object holds one window: a second would overwrite m_hWnd and leave the first handle in
    // the map.
    if (m_hWnd != nullptr) return FALSE;
    m_pParentWnd = parent;
    return CreateFromTemplate(templateId, parent ? parent->m_hWnd : nullptr);
}

INT_PTR CDialog::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // An owner that is already disabled, for instance by an outer modal dialog, is left alone here
    // and so is not enabled too early at the end.
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);

    // Stays -1 when WM_QUIT or a GetMessageA error ends the loop instead of EndDialog.
    modal_result_ = -1;
    modal_loop_running_ = true; // EndDialog inside OnInitDialog already ends the loop
    if (!CreateFromTemplate(m_nIDTemplate, owner)) {
        modal_loop_running_ = false;
        if (disableOwner) EnableWindow(owner, TRUE);
        return -1;
    }
    if (modal_loop_running_) {
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
        UpdateWindow(m_hWnd);
    }
    MSG message;
    while (modal_loop_running_) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // Keep the quit request for the loop outside this one.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1) break;
        if (!AfxWalkPreTranslateTree(m_hWnd, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    modal_loop_running_ = false;
    // The owner is enabled before the dialog disappears, because Windows cannot activate a
    // disabled window and would bring some other window to the front.
    if (disableOwner) EnableWindow(owner, TRUE);
    if (m_hWnd != nullptr) {
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        DestroyWindow();
    }
    return modal_result_;
}

void CDialog::EndDialog(int result) {
    if (modal_loop_running_) {
        modal_result_ = result;
        modal_loop_running_ = false;
        // Wake the loop if it is waiting for a message.
        if (m_hWnd != nullptr) PostMessage(WM_NULL);
        return;
    }
    if (m_hWnd != nullptr) ::EndDialog(m_hWnd, result);
}

// The exchange binds the member controls through DDX_Control, so an override calls this before it
// uses them. TRUE lets the dialog manager set the initial focus.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed exchange leaves the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* message) {
    const bool keyboard = message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST;
    const bool mouse = message->message >= WM_MOUSEFIRST && message->message <= WM_MOUSELAST;
    if (!keyboard && !mouse) return FALSE;
    if (AfxStepTabFocus(m_hWnd, message)) return TRUE;
    return IsDialogMessageA(m_hWnd, message);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->RegisterHandle(window);
        return dialog->OnInitDialog();
    }
    CDialog* dialog = dynamic_cast<CDialog*>(FromHandlePermanent(window));
    // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find no object yet and get the
    // default handling.
    if (dialog == nullptr) return FALSE;
    return dialog->HandleMessage(message, wParam, lParam);
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    switch (message) {
    case WM_NCDESTROY:
        // The handle goes first, so PostNcDestroy runs with m_hWnd null and a destructor started
        // from there finds no window to destroy.
        UnregisterHandle();
        PostNcDestroy();
        return FALSE;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        // The message map comes first, so an ON_COMMAND row for IDOK takes the place of OnOK.
        if (DispatchMessageMap(message, wParam, lParam, &result)) return TRUE;
        // BN_CLICKED is 0, so the commands that the dialog manager sends for Enter and Esc match
        // as well as real clicks: wParam 0x00000001 splits into id 1 (IDOK) and code 0.
        if (code == BN_CLICKED && id == IDOK) {
            OnOK();
            return TRUE;
        }
        if (code == BN_CLICKED && id == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
        // Commands that no window handles go to the application last.
        CWinApp* app = AfxGetApp();
        // A control's notification carries its window handle in lParam; only menu, accelerator and
        // similar commands with lParam 0 reach the application.
        return lParam == 0 && app != nullptr && app->OnCmdMsg(id, code);
    }
    case WM_HELP:
        // F1 in a top-level window asks the main window for the Help
        // command; inside a child the dialog manager passes it upwards.
        if ((GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD) == 0) {
            CWnd* main = AfxGetMainWnd();
            if (main != nullptr && main->m_hWnd != nullptr) {
                main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0));
                return TRUE;
            }
        }
        return FALSE;
    case WM_QUERYDRAGICON:
        // One of the messages whose result a dialog procedure returns itself.
        if (DispatchMessageMap(message, wParam, lParam, &result)) return result;
        return FALSE;
    default:
        if (!DispatchMessageMap(message, wParam, lParam, &result)) return FALSE;
        // For these messages the return value only says "handled"; the sender receives what is
        // stored here. It is stored after the handler has run, since messages nested in the
        // handler may store results of their own. A handler that sets nothing answers 0.
        SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
}
