// SPDX-License-Identifier: BSD-2-Clause
// ConfiguratorDialog: the configurator's one window. The filters of the
// package's category are listed by name in a tree on the left; the pane of
// the chosen filter fills the page area on the right. OK applies every pane
// that was opened; Cancel applies nothing.
#pragma once

#include "configurator/config_page.h"
#include "configurator/framework/framework.h"

#include <strmif.h>
#include <vector>

struct FilterEntry {
    ConfigPage* pane; // not owned: RunFilterDialog deletes the panes
    int value;        // as handed to AddFilter; nothing reads it
    HTREEITEM item;   // null until the tree is filled
    int image;        // tree image indices
    int selected_image;
};

class ConfiguratorDialog : public CDialog {
  public:
    explicit ConfiguratorDialog(const CString& title);

    // Lists the package's filters, runs the window modally and deletes the
    // panes once it has closed.
    void RunFilterDialog();

    // Builds the pane of a filter that offers property pages and lists it;
    // null, and nothing listed, for a filter without pages.
    ConfigPage* AddFilter(IBaseFilter* filter, const char* name, int value);

    // Lists a pane that was built elsewhere.
    void AddPane(ConfigPage* pane, int value);

    // Makes the pane at this list position the shown one; false when the
    // position is out of range or the change is refused.
    bool SelectFilter(int position);

    // Keys that choose a pane's page reach the shown pane wherever the focus is.
    BOOL PreTranslateMessage(MSG* message) override;

    int CurrentPosition() const { return current_; }
    const std::vector<FilterEntry>& Filters() const { return filters_; }
    CTreeCtrl& Tree() { return tree_; }
    HICON Icon() const { return icon_; }

  protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnTreeSelChanging(NMHDR* header, LRESULT* result);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDpiChanged(UINT dpi, const RECT* suggested);
    afx_msg HCURSOR OnQueryDragIcon();

  private:
    bool IsPosition(int position) const {
        return position >= 0 && static_cast<size_t>(position) < filters_.size();
    }
    void LayOut(int cx, int cy);

    CTreeCtrl tree_;
    HICON icon_;
    std::vector<FilterEntry> filters_;
    CString title_;
    int current_ = -1; // list position of the shown pane
    int start_ = -1;   // list position to show first; none given

    DECLARE_MESSAGE_MAP()
};

extern const char kNoSystemEnumerator[];
extern const char kNoClassEnumerator[];
