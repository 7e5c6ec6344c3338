// SPDX-License-Identifier: BSD-2-Clause
// PropertyPageHost: a pane that shows one filter's COM property pages under
// the tabs of a tab control, doing the work of the system's property frame
// inside the configurator's window and without the frame's buttons.
//
// Each tab carries the position of its page's entry, because a page that
// cannot describe itself gets no tab and the tabs after it then sit one
// place earlier than their pages.
#pragma once

#include "configurator/config_page.h"
#include "configurator/framework/com_ptr.h"

#include <ocidl.h>

#include <memory>
#include <vector>

struct PageEntry {
    ComPtr<IPropertyPageSite> site;
    ComPtr<IPropertyPage> page;
    bool activated = false; // the page's Activate succeeded
};

class PropertyPageHost : public ConfigPage {
  public:
    // Creates, sites and hands the objects to every page that can be made;
    // the two arrays are neither kept nor freed.
    PropertyPageHost(const CString& title, ULONG objectCount, IUnknown** objects, ULONG pageCount,
                     const CLSID* pageClasses, LCID locale);
    // Takes the pages down: deactivated, unsited, emptied and released.
    ~PropertyPageHost() override;

    bool OnPageActivate() override;
    // Applies every page that reports a change; the pane stays as it is.
    void OnOK() override;
    // As in the system's property sheets: Ctrl+Tab and Ctrl+PgDn choose the
    // next tab, Ctrl+Shift+Tab and Ctrl+PgUp the previous one, going round
    // at the ends; the arrow keys on the focused tab control do the same
    // without going round. The tab is chosen as a click chooses it.
    bool TranslatePageKey(const MSG* message) override;

    // Pages that could be created, in the filter's order.
    const std::vector<std::unique_ptr<PageEntry>>& Pages() const { return pages_; }
    // The entry of the page behind a tab, or -1.
    int EntryOfTab(int tab) const;

  protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;

    afx_msg void OnTabSelChange(NMHDR* header, LRESULT* result);
    afx_msg void OnTabSelChanging(NMHDR* header, LRESULT* result);
    afx_msg void OnSize(UINT type, int cx, int cy);

    CTabCtrl tab_;
    std::vector<std::unique_ptr<PageEntry>> pages_;

  private:
    // Shows the page of the selected tab, hides the others and lays them out.
    void ShowSelectedPage();
    // Focus that was in a page now hidden goes to the first stop of the
    // page shown, or to the tab control when that page has none.
    void KeepFocusInPages();
    // Chooses the tab step places from the selected one.
    void StepTab(int step, bool goRound);
    bool TabPageActivated(int tab) const;
    // The tab control's display area in the pane's client coordinates.
    RECT DisplayArea();

    int tab_being_left_ = -1; // the tab selected when a change began

    DECLARE_MESSAGE_MAP()
};

// The message shown for a tab whose page could not be activated.
extern const char kPageCannotBeActivated[];
