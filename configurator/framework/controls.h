// SPDX-License-Identifier: BSD-2-Clause
// Objects for the common controls that the configurator's dialogs attach
// (DDX_Control): thin wrappers over the controls' messages, 8-bit forms.
#pragma once

#include "configurator/framework/wnd.h"

#include <commctrl.h>

class CTreeCtrl : public CWnd {
  public:
    HTREEITEM InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state,
                         UINT stateMask, LPARAM param, HTREEITEM parent, HTREEITEM insertAfter);
    BOOL SetItemState(HTREEITEM item, UINT state, UINT stateMask);
    UINT GetItemState(HTREEITEM item, UINT stateMask) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    HIMAGELIST SetImageList(HIMAGELIST imageList, int which);
    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM item);
    UINT GetCount() const;
};

class CTabCtrl : public CWnd {
  public:
    // The position of the new tab, or -1.
    int InsertItem(int position, const TCITEMA* item);
    BOOL GetItem(int position, TCITEMA* item) const;
    int GetItemCount() const;
    // Selects without telling the parent.
    int SetCurSel(int position);
    int GetCurSel() const;
    // Selects the way a click on the tab does: the parent is asked before
    // (TCN_SELCHANGING, which may refuse) and told after (TCN_SELCHANGE).
    // FALSE, and nothing sent, for no tab or the selected one; FALSE too
    // when the parent refused.
    BOOL ChooseItem(int position);
    void AdjustRect(BOOL larger, RECT* rect);
};
