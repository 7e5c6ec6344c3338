// SPDX-License-Identifier: BSD-2-Clause
// A property page that is a dialog of this module, written once: the site,
// the dialog as a hidden child window of whatever frame hosts the page
// (modal or not; the frame shows it through Show), its moves, the dirty
// state and the page information. The page derived from it fills its
// controls, reads and applies its settings and answers the dialog's
// messages.
#pragma once

#include "configurator/framework/com_ptr.h"
#include "filters/base/com_object.h"

#include <ocidl.h>

namespace velm {

class DialogPage : public ComObject<IPropertyPage> {
  public:
    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    STDMETHODIMP Show(UINT command) override;
    STDMETHODIMP Move(LPCRECT rect) override;
    STDMETHODIMP IsPageDirty() override;
    STDMETHODIMP Help(LPCOLESTR helpDirectory) override;
    STDMETHODIMP TranslateAccelerator(MSG* message) override;

  protected:
    // dialog: the template's resource id; title: the tab's text.
    DialogPage(int dialog, const wchar_t* title) : dialog_(dialog), title_(title) {}
    ~DialogPage() override;
    void* FindInterface(REFIID iid) override;

    // The page's size for PROPPAGEINFO, in pixels.
    virtual SIZE PageSize() = 0;
    // The dialog has just been made (WM_INITDIALOG): fill and show the controls.
    virtual void OnInitDialog() = 0;
    // A control's notification, unless the page itself is setting controls
    // (showing_).
    virtual void OnCommand(int control, int notification) = 0;
    // Any other message of the dialog; true when the page handled it.
    virtual bool OnMessage(UINT, WPARAM) { return false; }

    // An edit: the page becomes dirty and the site hears of it.
    void MarkDirty();

    ComPtr<IPropertyPageSite> site_;
    HWND window_ = nullptr;
    bool dirty_ = false;
    bool showing_ = false; // the page's own control updates are no edits

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const int dialog_;
    const wchar_t* const title_;
};

} // namespace velm
