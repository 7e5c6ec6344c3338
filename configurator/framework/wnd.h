// SPDX-License-Identifier: BSD-2-Clause
// CWnd: a C++ object bound to one window handle. Objects that the program
// makes for its own windows are registered in a handle map, so that the
// message loop can find them for PreTranslateMessage and the dialog
// procedure can find the object of a dialog.
#pragma once

#include "configurator/framework/cmd_target.h"

class CDataExchange;

class CWnd : public CCmdTarget {
  public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // A window that is still alive is destroyed with its object.
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    // The object registered for the handle, or null for a window that the
    // program did not make an object for (a property page's own windows).
    static CWnd* FromHandlePermanent(HWND window);

    // Binds this object to an existing window and routes the window's
    // messages through it, so that the object lets go of the handle when the
    // window is destroyed.
    BOOL SubclassWindow(HWND window);

    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE) {
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   repaint);
    }
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ScreenToClient(RECT* rect) const {
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
    }
    void ClientToScreen(RECT* rect) const {
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
    }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }

    // Runs DoDataExchange; FALSE when an exchange failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Offered every queued message for this window or its children before
    // it is dispatched; TRUE consumes it.
    virtual BOOL PreTranslateMessage(MSG* message);

    virtual BOOL DestroyWindow();

  protected:
    virtual void DoDataExchange(CDataExchange* exchange);
    // Called once the window is gone and the object has let go of it.
    virtual void PostNcDestroy() {}

    void RegisterHandle(HWND window);
    void UnregisterHandle();

  private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    WNDPROC original_proc_ = nullptr;
};

// Offers a queued message to the objects of its window and of each parent
// up to and including stop; TRUE when one of them consumed it.
BOOL AfxWalkPreTranslateTree(HWND stop, MSG* message);

// Data exchange between a dialog and its member objects.
class CDataExchange {
  public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // Abandons the exchange; UpdateData then returns FALSE.
    [[noreturn]] void Fail();

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Binds a control object to the dialog's control with this identifier the
// first time; later exchanges leave it bound.
void DDX_Control(CDataExchange* exchange, int controlId, CWnd& control);
