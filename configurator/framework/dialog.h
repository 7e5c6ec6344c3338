// SPDX-License-Identifier: BSD-2-Clause
// CDialog: a window made from a dialog template, either as a child window
// (Create) or as the program's modal window (DoModal). The modal loop is the
// framework's own, so that every queued message passes PreTranslateMessage
// of the objects it concerns before the dialog manager sees it. Tab moves
// the focus in the framework's order (tab_order.h); the dialog manager does
// the rest of the keyboard.
#pragma once

#include "configurator/framework/wnd.h"

class CDialog : public CWnd {
  public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Makes the window from the template, not shown unless the template
    // says so. FALSE when the window could not be made.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);

    // Makes the window, shows it and runs the modal loop until EndDialog;
    // the window is destroyed before it returns. -1 when the window could
    // not be made.
    virtual INT_PTR DoModal();

    // Ends the modal loop with this result; a dialog made with Create is
    // hidden and its result recorded by the dialog manager.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* message) override;

  protected:
    virtual void OnOK();
    virtual void OnCancel();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL CreateFromTemplate(UINT templateId, HWND parent);

    bool modal_loop_running_ = false;
    INT_PTR modal_result_ = -1;
};
