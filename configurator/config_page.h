// SPDX-License-Identifier: BSD-2-Clause
// ConfigPage: what the main window knows of a pane. The main window creates
// a pane's window from its template the first time the pane is selected,
// asks it before showing, hiding and cancelling, and lays it out at no less
// than its minimum size.
#pragma once

#include "configurator/framework/framework.h"

class ConfigPage : public CDialog {
  public:
    ConfigPage(UINT templateId, const CString& title);

    UINT GetTemplateId() const { return template_id_; }

    // The pane is about to become the shown one; false refuses.
    virtual bool OnPageActivate() { return true; }
    // The shown pane is about to be hidden; false refuses.
    virtual bool CanLeavePage() { return true; }
    // The main window is about to be cancelled; false refuses.
    virtual bool CanCancel() { return true; }
    // The smallest size at which the pane can be laid out, in pixels. Until
    // a pane fixes it, the window's client size at the first call is taken.
    virtual void GetMinimumSize(int* width, int* height);
    // The text of the pane's entry in the filter list.
    virtual CString GetName() { return name_; }
    virtual CString GetCaption() { return caption_; }
    // A key that chooses among the pane's own pages (Ctrl+Tab, for one): the
    // main window offers each key to the shown pane wherever the focus is,
    // and the pane looks at the keys inside it before the dialog manager
    // does. True when the key was used. Base: none is.
    virtual bool TranslatePageKey(const MSG* message);

    // Escape is consumed anywhere inside the pane: it must neither end the
    // pane nor reach the main window. Keys that choose a page come next.
    BOOL PreTranslateMessage(MSG* message) override;

    // Called by the main window on OK and Cancel.
    void OnOK() override { EndDialog(IDOK); }
    void OnCancel() override { EndDialog(IDCANCEL); }

  protected:
    void DoDataExchange(CDataExchange*) override {}

    CString name_;
    CString caption_;
    UINT template_id_;
    int minimum_width_ = 0;
    int minimum_height_ = 0;
    bool measure_ = true; // minimum size not fixed yet

    DECLARE_MESSAGE_MAP()
};
