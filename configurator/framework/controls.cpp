// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/framework/controls.h"

namespace {

// A notification with nothing but its header, as controls send their parent.
LRESULT NotifyParent(HWND control, UINT code) {
    NMHDR header = {};
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header.code = code;
    return ::SendMessageA(GetParent(control), WM_NOTIFY, header.idFrom,
                          reinterpret_cast<LPARAM>(&header));
}

} // namespace

// Turns each call on a tree or tab object into one synchronous SendMessageA to the control behind
// m_hWnd and casts the reply to the type the caller expects. Nothing is cached here: items, states
// and the selection live in the control, so the object must be bound to its window before a call,
// which DDX_Control does through SubclassWindow. Tree calls that write an item fill a structure
// whose mask tells the control which fields count, while tab calls pass on the caller's TCITEMA
// with the mask already set.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, const char* text, int image, int selectedImage,
                                UINT state, UINT stateMask, LPARAM param, HTREEITEM parent,
                                HTREEITEM insertAfter) {
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = insertAfter;
    insert.item.mask = mask;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.state = state;
    insert.item.stateMask = stateMask;
    insert.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(
        ::SendMessageA(m_hWnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Changes just the state bits named in stateMask. With state TVIS_BOLD and stateMask TVIS_BOLD |
// TVIS_CUT, the item becomes bold, loses its cut look and keeps its other bits.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT stateMask) {
    TVITEMA change = {};
    change.mask = TVIF_STATE;
    change.hItem = item;
    change.state = state;
    change.stateMask = stateMask;
    return static_cast<BOOL>(
        ::SendMessageA(m_hWnd, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change)));
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT stateMask) const {
    return static_cast<UINT>(
        ::SendMessageA(m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), stateMask));
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    TVITEMA change = {};
    // With TVIF_PARAM alone, the zeroed text, image and state fields are ignored and the item
    // keeps its own.
    change.mask = TVIF_PARAM;
    change.hItem = item;
    change.lParam = static_cast<LPARAM>(data);
    return static_cast<BOOL>(
        ::SendMessageA(m_hWnd, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change)));
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    TVITEMA query = {};
    query.mask = TVIF_PARAM;
    query.hItem = item;
    // A failed query gives 0, which a caller cannot tell from an item whose stored data is 0.
    if (!::SendMessageA(m_hWnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&query))) return 0;
    return static_cast<DWORD_PTR>(query.lParam);
}

// Returns the list that was set before, or null. The tree does not destroy its image lists, so the
// new one must outlive its use here and be freed by its owner.
HIMAGELIST CTreeCtrl::SetImageList(HIMAGELIST imageList, int which) {
    return reinterpret_cast<HIMAGELIST>(::SendMessageA(
        m_hWnd, TVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(imageList)));
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
    return reinterpret_cast<HTREEITEM>(::SendMessageA(m_hWnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// A null item clears the selection.
BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    return static_cast<BOOL>(
        ::SendMessageA(m_hWnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}

UINT CTreeCtrl::GetCount() const {
    return static_cast<UINT>(::SendMessageA(m_hWnd, TVM_GETCOUNT, 0, 0));
}

int CTabCtrl::InsertItem(int position, const TCITEMA* item) {
    return static_cast<int>(::SendMessageA(m_hWnd, TCM_INSERTITEMA, static_cast<WPARAM>(position),
                                           reinterpret_cast<LPARAM>(item)));
}

BOOL CTabCtrl::GetItem(int position, TCITEMA* item) const {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TCM_GETITEMA, static_cast<WPARAM>(position),
                                            reinterpret_cast<LPARAM>(item)));
}

int CTabCtrl::GetItemCount() const {
    return static_cast<int>(::SendMessageA(m_hWnd, TCM_GETITEMCOUNT, 0, 0));
}

// Returns the previously selected position, or -1. The control sends no TCN_SELCHANGE for this
// message, so the caller has to switch the visible page itself.
int CTabCtrl::SetCurSel(int position) {
    return static_cast<int>(
        ::SendMessageA(m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(position), 0));
}

int CTabCtrl::GetCurSel() const {
    return static_cast<int>(::SendMessageA(m_hWnd, TCM_GETCURSEL, 0, 0));
}

BOOL CTabCtrl::ChooseItem(int position) {
    if (position < 0 || position >= GetItemCount() || position == GetCurSel()) return FALSE;
    if (NotifyParent(m_hWnd, TCN_SELCHANGING)) return FALSE;
    SetCurSel(position);
    NotifyParent(m_hWnd, TCN_SELCHANGE);
    return TRUE;
}

// Converts rect in place: TRUE turns a display area into the window rectangle that surrounds it,
// FALSE turns a window rectangle into its display area.
void CTabCtrl::AdjustRect(BOOL larger, RECT* rect) {
    ::SendMessageA(m_hWnd, TCM_ADJUSTRECT, static_cast<WPARAM>(larger),
                   reinterpret_cast<LPARAM>(rect));
}
