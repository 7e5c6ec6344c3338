// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/configurator_dialog.h"

#include "configurator/filter_enumeration.h"
#include "configurator/framework/com_ptr.h"
#include "configurator/main_layout.h"
#include "configurator/product.h"
#include "configurator/property_page_host.h"
#include "configurator/resource_ids.h"

#include <ocidl.h>

#include <memory>

// Runs one modal window over the filters of a category. Panes are built first, listed in the tree
// when the dialog initialises, and given a window only when first selected. The tree's item data
// and current_ are positions in filters_, so its order must stay fixed while the window is open.
// SelectFilter swaps the panes and posts WM_SIZE, which leads to LayOut. OK and Cancel first ask
// the panes, then close those that have a window.
const char kNoSystemEnumerator[] = "Failed to create system enumerator";
const char kNoClassEnumerator[] = "Failed to create class enumerator";

BEGIN_MESSAGE_MAP(ConfiguratorDialog, CDialog)
ON_NOTIFY(TVN_SELCHANGINGA, IDC_FILTER_TREE, ConfiguratorDialog::OnTreeSelChanging)
ON_WM_SIZE()
ON_WM_DPICHANGED()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

ConfiguratorDialog::ConfiguratorDialog(const CString& title)
    : CDialog(IDD_CONFIGURATOR, nullptr), title_(title) {
    HINSTANCE resources = AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_MAINFRAME), RT_GROUP_ICON);
    icon_ = LoadIconA(resources, MAKEINTRESOURCEA(IDR_MAINFRAME));
}

void ConfiguratorDialog::DoDataExchange(CDataExchange* exchange) {
    CDialog::DoDataExchange(exchange);
    // Attaches tree_ to its control; OnInitDialog can fill the tree only after this has run.
    DDX_Control(exchange, IDC_FILTER_TREE, tree_);
}

void ConfiguratorDialog::RunFilterDialog() {
    // The enumerators are released last, after the panes have been deleted.
    velm::CategoryEnumerator category;
    switch (category.Open(velm::kFilterCategory)) {
    case velm::CategoryEnumerator::Opened::NoSystemEnumerator:
        AfxMessageBox(kNoSystemEnumerator, MB_OK);
        return;
    case velm::CategoryEnumerator::Opened::NoClassEnumerator:
        AfxMessageBox(kNoClassEnumerator, MB_OK);
        return;
    case velm::CategoryEnumerator::Opened::Yes:
        break;
    }

    // The run's own list of what AddFilter returned, null panes included.
    std::vector<std::unique_ptr<ConfigPage>> panes;
    category.ForEachFilter([&](IBaseFilter* filter, const char* name) {
        panes.emplace_back(AddFilter(filter, name, 0));
    });

    // Blocks until the window closes. OnInitDialog fills the tree from filters_, so the panes have
    // to be added before this call.
    DoModal();

    // The window and every pane window are gone by now.
    for (std::unique_ptr<ConfigPage>& pane : panes) pane.reset();
}

// Every failure returns before AddPane, so a filter that cannot give its pages never gets a tree
// entry.
ConfigPage* ConfiguratorDialog::AddFilter(IBaseFilter* filter, const char* name, int value) {
    // Declared in this order so that the ISpecifyPropertyPages pointer is
    // released before the IUnknown.
    ComPtr<IUnknown> object;
    ComPtr<ISpecifyPropertyPages> specify;
    if (FAILED(filter->QueryInterface(IID_IUnknown, object.ReleaseAndGetVoidAddressOf())))
        return nullptr;
    if (object->QueryInterface(IID_ISpecifyPropertyPages, specify.ReleaseAndGetVoidAddressOf()) !=
        S_OK)
        return nullptr;
    CAUUID pages = {0, nullptr};
    if (specify->GetPages(&pages) != S_OK) return nullptr;

    // The pages hold the filter from now on (SetObjects); the list does not.
    IUnknown* objects[] = {object.Get()};
    ConfigPage* pane = new PropertyPageHost(CString(name), 1, objects, pages.cElems, pages.pElems,
                                            velm::kPageLocale);
    // GetPages leaves its array, from the COM task allocator, for the caller to free; the pane's
    // constructor is given it, so it is freed only afterwards.
    CoTaskMemFree(pages.pElems);
    AddPane(pane, value);
    return pane;
}

void ConfiguratorDialog::AddPane(ConfigPage* pane, int value) {
    filters_.push_back(FilterEntry{pane, value, nullptr, 0, 0});
}

BOOL ConfiguratorDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    SetWindowText(title_);
    tree_.SetImageList(nullptr, TVSIL_NORMAL);

    // With start_ at its initial -1 the first entry is used. In an empty list the loop does
    // nothing and SelectFilter(0) returns false, so the window opens without a pane.
    const int start = IsPosition(start_) ? start_ : 0;
    for (size_t i = 0; i < filters_.size(); ++i) {
        FilterEntry& entry = filters_[i];
        const CString text = entry.pane->GetName();
        HTREEITEM item =
            tree_.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, entry.image,
                             entry.selected_image, 0, 0, 0, TVI_ROOT, TVI_LAST);
        tree_.SetItemState(item, static_cast<int>(i) == start ? TVIS_BOLD : 0, TVIS_BOLD);
        // OnTreeSelChanging gets this position back as itemNew.lParam.
        tree_.SetItemData(item, i);
        entry.item = item;
    }
    SelectFilter(start);
    return TRUE;
}

// The new pane must have a window and accept activation before the shown one is asked to leave.
// Any refusal returns before something is hidden or current_ changes, so the old pane stays up. A
// pane refused after its creation keeps its window, and the next attempt skips Create. On the
// first call current_ is -1 and nobody is asked to leave.
bool ConfiguratorDialog::SelectFilter(int position) {
    if (!IsPosition(position)) return false;
    ConfigPage* pane = filters_[static_cast<size_t>(position)].pane;
    if (pane->m_hWnd == nullptr && !pane->Create(pane->GetTemplateId(), this)) return false;
    if (!pane->OnPageActivate()) return false;
    if (IsPosition(current_)) {
        ConfigPage* shown = filters_[static_cast<size_t>(current_)].pane;
        if (!shown->CanLeavePage()) return false;
        shown->ShowWindow(SW_HIDE);
    }
    pane->ShowWindow(SW_SHOWNOACTIVATE);
    current_ = position;
    RECT client;
    GetClientRect(&client);
    // Swapping panes does not resize the window, so no WM_SIZE would arrive by itself; this one
    // makes OnSize lay out the new pane.
    PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    return true;
}

// TRUE makes the tree keep its old selection, so a refused change leaves tree and pane in
// agreement. Choosing the pane already shown is accepted without going through SelectFilter.
void ConfiguratorDialog::OnTreeSelChanging(NMHDR* header, LRESULT* result) {
    const NMTREEVIEWA* change = reinterpret_cast<const NMTREEVIEWA*>(header);
    const int position = static_cast<int>(change->itemNew.lParam);
    *result = position != current_ && !SelectFilter(position) ? TRUE : FALSE;
}

void ConfiguratorDialog::OnSize(UINT type, int cx, int cy) {
    // A minimised window has no client area to lay out; laying out against
    // it would grow the window.
    if (type == SIZE_MINIMIZED) return;
    // LayOut indexes filters_ with current_ unchecked, so a size message arriving before a pane is
    // shown must stop here.
    if (!IsPosition(current_)) return;
    LayOut(cx, cy);
}

void ConfiguratorDialog::LayOut(int cx, int cy) {
    HWND pageArea = ::GetDlgItem(m_hWnd, IDC_PAGE_AREA);
    HWND separator = ::GetDlgItem(m_hWnd, IDC_SEPARATOR);
    HWND ok = ::GetDlgItem(m_hWnd, IDOK);
    HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its parent's
    // client coordinates.
    auto clientRectOf = [this](HWND control) {
        RECT rect;
        ::GetWindowRect(control, &rect);
        ScreenToClient(&rect);
        return velm::LayoutRect{rect.left, rect.top, rect.right, rect.bottom};
    };

    velm::MainLayoutInput input = {};
    input.dpi = static_cast<int>(AfxGetWindowDpi(m_hWnd));
    input.client_width = cx;
    input.client_height = cy;
    input.page_area_top = clientRectOf(pageArea).top;
    input.separator_height = clientRectOf(separator).Height();
    input.tree = clientRectOf(tree_.m_hWnd);
    const velm::LayoutRect cancelRect = clientRectOf(cancel);
    input.button = {cancelRect.Width(), cancelRect.Height()};

    ConfigPage* pane = filters_[static_cast<size_t>(current_)].pane;
    // This comes before the pane is moved: the base version records the client size at its first
    // call, and would otherwise keep a stretched size as the minimum.
    pane->GetMinimumSize(&input.minimum_width, &input.minimum_height);
    const velm::MainLayout layout = velm::ComputeMainLayout(input);
    auto place = [](HWND window, const velm::LayoutRect& rect, bool invalidate) {
        ::MoveWindow(window, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
        if (invalidate) ::InvalidateRect(window, nullptr, TRUE);
    };
    place(pageArea, layout.page_area, false);
    // Growing the window sends a new WM_SIZE, whose own LayOut places the remaining controls, so
    // this pass ends. With grow_width 40, a window 600 wide becomes 640; the frame is unchanged,
    // so the client area also gains 40.
    if (layout.MustGrow()) {
        RECT window;
        GetWindowRect(&window);
        MoveWindow(window.left, window.top, window.right - window.left + layout.grow_width,
                   window.bottom - window.top + layout.grow_height);
        return;
    }

    place(pane->m_hWnd, layout.page_area, true);
    place(separator, layout.separator, false);
    place(tree_.m_hWnd, layout.tree, false);
    place(cancel, layout.cancel_button, true);
    place(ok, layout.ok_button, true);
}

void ConfiguratorDialog::OnDpiChanged(UINT, const RECT* suggested) {
    // The window takes the rectangle the system suggests for the new dpi;
    // once the dialog manager has scaled the template's controls and font
    // as well, the layout runs again with the numbers for the new dpi.
    SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Posted, not called directly: the default processing that scales the controls runs after this
    // handler, and LayOut measures those controls.
    RECT client;
    GetClientRect(&client);
    PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

BOOL ConfiguratorDialog::PreTranslateMessage(MSG* message) {
    // Before a pane is shown, the position test keeps -1 from being used as an index.
    if (IsPosition(current_) &&
        filters_[static_cast<size_t>(current_)].pane->TranslatePageKey(message))
        return TRUE;
    return CDialog::PreTranslateMessage(message);
}

HCURSOR ConfiguratorDialog::OnQueryDragIcon() {
    return static_cast<HCURSOR>(icon_);
}

// Runs in two passes so that no pane is closed while another can still refuse. If the second of
// three opened panes fails UpdateData, the first has already exchanged its data, the third is not
// asked, and the second is brought forward with the window still open. Panes never opened are
// skipped in both passes.
void ConfiguratorDialog::OnOK() {
    for (size_t i = 0; i < filters_.size(); ++i) {
        ConfigPage* pane = filters_[i].pane;
        if (pane->m_hWnd == nullptr) continue;
        if (!pane->UpdateData(TRUE)) {
            if (static_cast<int>(i) != current_) SelectFilter(static_cast<int>(i));
            return;
        }
    }
    for (FilterEntry& entry : filters_) {
        if (entry.pane->m_hWnd != nullptr) entry.pane->OnOK();
    }
    CDialog::OnOK();
}

void ConfiguratorDialog::OnCancel() {
    // Panes without a window are asked too, and one refusal returns before any pane is closed.
    for (FilterEntry& entry : filters_) {
        if (!entry.pane->CanCancel()) return;
    }
    for (FilterEntry& entry : filters_) {
        if (entry.pane->m_hWnd != nullptr) entry.pane->OnCancel();
    }
    CDialog::OnCancel();
}
