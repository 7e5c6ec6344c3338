// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/property_page_host.h"

#include "configurator/framework/tab_order.h"
#include "configurator/page_minimum_size.h"
#include "configurator/page_site.h"
#include "configurator/resource_ids.h"

// Hosts one filter's property pages under tabs. The constructor creates and connects the pages,
// OnInitDialog measures them, adds their tabs and activates them, and OnPageActivate or a tab
// change shows one and posts a WM_SIZE that puts it in place. Tabs refer to pages by index into
// pages_, so its order and size must not change once tabs exist. The destructor disconnects the
// pages before releasing them.
const char kPageCannotBeActivated[] = "This page can not be activated";

namespace {

// PROPPAGEINFO hands its strings to the caller.
void FreePageInfoStrings(PROPPAGEINFO& info) {
    // CoTaskMemFree ignores null, so strings that a page left out need no check.
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    info.pszTitle = info.pszDocString = info.pszHelpFile = nullptr;
}

bool GetPageInfo(IPropertyPage* page, PROPPAGEINFO& info) {
    info = {};
    info.cb = sizeof(info);
    return SUCCEEDED(page->GetPageInfo(&info));
}

// The page title in the program's 8-bit code page.
std::vector<char> TabText(const wchar_t* title) {
    const size_t length = wcslen(title);
    // Two bytes for each wide character cover a double-byte code page; a title of 7 letters gets
    // 16 bytes, terminator included.
    std::vector<char> text(length * 2 + 2, '\0');
    WideCharToMultiByte(CP_ACP, 0, title, -1, text.data(), static_cast<int>(text.size()), nullptr,
                        nullptr);
    return text;
}

bool KeyIsDown(int key) {
    return GetKeyState(key) < 0;
}

} // namespace

BEGIN_MESSAGE_MAP(PropertyPageHost, ConfigPage)
ON_NOTIFY(TCN_SELCHANGE, IDC_PAGE_TABS, PropertyPageHost::OnTabSelChange)
ON_NOTIFY(TCN_SELCHANGING, IDC_PAGE_TABS, PropertyPageHost::OnTabSelChanging)
ON_WM_SIZE()
END_MESSAGE_MAP()

PropertyPageHost::PropertyPageHost(const CString& title, ULONG objectCount, IUnknown** objects,
                                   ULONG pageCount, const CLSID* pageClasses, LCID locale)
    : ConfigPage(IDD_PROPERTY_PAGE_HOST, title) {
    for (ULONG i = 0; i < pageCount; ++i) {
        ComPtr<IPropertyPage> page;
        // A page that cannot be created is skipped, so an index into pages_ may be lower than the
        // page's index in pageClasses.
        if (FAILED(
                CoCreateInstance(pageClasses[i], nullptr,
                                 CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                 IID_IPropertyPage, page.ReleaseAndGetVoidAddressOf())) ||
            !page)
            continue;
        auto entry = std::make_unique<PageEntry>();
        entry->page = page;
        // The site starts with no reference; the entry's is its first.
        entry->site = ComPtr<IPropertyPageSite>(new PageSite(locale));
        // The site is set before the objects, so a page can already reach it while it takes them.
        page->SetPageSite(entry->site.Get());
        page->SetObjects(objectCount, objects);
        pages_.push_back(std::move(entry));
        // The creation's reference goes with page; the entry keeps its own.
    }
}

PropertyPageHost::~PropertyPageHost() {
    for (std::unique_ptr<PageEntry>& entry : pages_) {
        // Only a page whose Activate succeeded is deactivated, and this happens while it still has
        // its site and objects.
        if (entry->activated) entry->page->Deactivate();
        entry->page->SetPageSite(nullptr);
        entry->page->SetObjects(0, nullptr);
        entry->page.Reset();
        // The page has let go of its site above, so this normally deletes it.
        entry->site.Reset();
        entry.reset();
    }
    pages_.clear();
}

void PropertyPageHost::DoDataExchange(CDataExchange* exchange) {
    ConfigPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_PAGE_TABS, tab_);
}

BOOL PropertyPageHost::OnInitDialog() {
    ConfigPage::OnInitDialog();

    velm::MinimumSize minimum;
    for (const std::unique_ptr<PageEntry>& entry : pages_) {
        PROPPAGEINFO info;
        // A page that cannot describe itself adds nothing to the minimum, and the second loop
        // gives it no tab.
        if (!GetPageInfo(entry->page.Get(), info)) continue;
        velm::AccumulatePageExtent(minimum, {info.size.cx, info.size.cy});
        FreePageInfoStrings(info);
    }
    measure_ = false;

    // The tab control reports its tab row only once it has a tab, so the
    // display area and the frame are taken with the tabs in place.
    for (size_t j = 0; j < pages_.size(); ++j) {
        PageEntry& entry = *pages_[j];
        PROPPAGEINFO info;
        if (!GetPageInfo(entry.page.Get(), info)) continue;
        std::vector<char> text;
        if (info.pszTitle != nullptr) text = TabText(info.pszTitle);
        FreePageInfoStrings(info);

        TCITEMA tabItem = {};
        tabItem.mask = TCIF_TEXT | TCIF_PARAM;
        // A page without a title still gets a tab, with empty text. The pointer refers to text's
        // storage, which must live until InsertItem returns.
        tabItem.pszText = text.empty() ? const_cast<char*>("") : text.data();
        // If page 0 cannot describe itself, page 1 becomes tab 0 and carries the value 1.
        tabItem.lParam = static_cast<LPARAM>(j);
        tab_.InsertItem(tab_.GetItemCount(), &tabItem);

        RECT display = DisplayArea();
        // A failure is only recorded here; the user hears of it when the tab is selected.
        entry.activated = SUCCEEDED(entry.page->Activate(tab_.m_hWnd, &display, FALSE));
    }

    RECT frame = {0, 0, 0, 0};
    // Enlarging an empty rectangle yields just what the tabs and borders add. A result of -4, -24,
    // 4, 4, for example, adds 8 to the width and 28 to the height.
    tab_.AdjustRect(TRUE, &frame);
    minimum_width_ = minimum.width + (frame.right - frame.left);
    minimum_height_ = minimum.height + (frame.bottom - frame.top);
    return TRUE;
}

RECT PropertyPageHost::DisplayArea() {
    RECT display;
    tab_.GetClientRect(&display);
    // The rectangle passes through screen coordinates because the tab control and the pane each
    // measure from their own origin.
    tab_.ClientToScreen(&display);
    ScreenToClient(&display);
    tab_.AdjustRect(FALSE, &display);
    return display;
}

// No selection, a tab control not yet attached, a failed read and an index out of range all give
// -1, so callers need one sign check before indexing pages_.
int PropertyPageHost::EntryOfTab(int tab) const {
    if (tab < 0 || tab_.m_hWnd == nullptr) return -1;
    TCITEMA item = {};
    item.mask = TCIF_PARAM;
    if (!tab_.GetItem(tab, &item)) return -1;
    const LPARAM entry = item.lParam;
    return entry >= 0 && static_cast<size_t>(entry) < pages_.size() ? static_cast<int>(entry) : -1;
}

bool PropertyPageHost::TabPageActivated(int tab) const {
    const int entry = EntryOfTab(tab);
    return entry >= 0 && pages_[static_cast<size_t>(entry)]->activated;
}

// Tries the tabs from the left and stops at the first whose page was activated, with a message for
// each one passed over. Returns false if none is left, which includes a pane without tabs.
bool PropertyPageHost::OnPageActivate() {
    const int tabs = tab_.m_hWnd != nullptr ? tab_.GetItemCount() : 0;
    for (int i = 0; i < tabs; ++i) {
        tab_.SetCurSel(i);
        if (TabPageActivated(tab_.GetCurSel())) {
            // SetCurSel sends no TCN_SELCHANGE, so the page has to be shown from here.
            ShowSelectedPage();
            return true;
        }
        AfxMessageBox(kPageCannotBeActivated, MB_ICONINFORMATION);
    }
    return false;
}

void PropertyPageHost::OnTabSelChanging(NMHDR*, LRESULT* result) {
    // The notification names only the tab being left; the tab being chosen
    // is known once the change has happened, where a refused change is
    // taken back.
    tab_being_left_ = tab_.GetCurSel();
    *result = FALSE;
}

void PropertyPageHost::OnTabSelChange(NMHDR*, LRESULT* result) {
    *result = 0;
    if (!TabPageActivated(tab_.GetCurSel())) {
        AfxMessageBox(kPageCannotBeActivated, MB_ICONINFORMATION);
        // Going back sends no notification, so this handler is not entered again. The previous
        // page is still visible, since nothing has been hidden yet.
        tab_.SetCurSel(tab_being_left_);
        return;
    }
    ShowSelectedPage();
}

void PropertyPageHost::ShowSelectedPage() {
    const int shownEntry = EntryOfTab(tab_.GetCurSel());
    const bool focusInPage = IsChild(tab_.m_hWnd, GetFocus()) != FALSE;
    for (size_t i = 0; i < pages_.size(); ++i)
        pages_[i]->page->Show(static_cast<int>(i) == shownEntry ? SW_SHOWNORMAL : SW_HIDE);
    if (focusInPage) KeepFocusInPages();
    RECT client;
    GetClientRect(&client);
    PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

void PropertyPageHost::OnSize(UINT, int cx, int cy) {
    // WM_SIZE can arrive while the dialog is being created, before DDX_Control has attached the
    // tab control.
    if (tab_.m_hWnd == nullptr) return;
    tab_.MoveWindow(0, 0, cx, cy);
    RECT display = {0, 0, cx, cy};
    tab_.AdjustRect(FALSE, &display);
    const int entry = EntryOfTab(tab_.GetCurSel());
    if (entry >= 0) pages_[static_cast<size_t>(entry)]->page->Move(&display);
}

void PropertyPageHost::OnOK() {
    for (const std::unique_ptr<PageEntry>& entry : pages_) {
        // IsPageDirty answers S_FALSE for an unchanged page, which is also a success code, so a
        // SUCCEEDED test would apply unchanged pages too.
        if (entry->page->IsPageDirty() == S_OK) entry->page->Apply();
    }
}

bool PropertyPageHost::TranslatePageKey(const MSG* message) {
    if (message->message != WM_KEYDOWN || tab_.m_hWnd == nullptr) return false;
    const WPARAM key = message->wParam;
    if (KeyIsDown(VK_CONTROL)) {
        if (key == VK_TAB)
            StepTab(KeyIsDown(VK_SHIFT) ? -1 : 1, true);
        else if (key == VK_NEXT)
            StepTab(1, true);
        else if (key == VK_PRIOR)
            StepTab(-1, true);
        else
            return false;
        return true;
    }
    if (message->hwnd != tab_.m_hWnd) return false;
    if (key == VK_LEFT || key == VK_UP)
        StepTab(-1, false);
    else if (key == VK_RIGHT || key == VK_DOWN)
        StepTab(1, false);
    else
        return false;
    return true;
}

void PropertyPageHost::StepTab(int step, bool goRound) {
    const int tabs = tab_.GetItemCount();
    if (tabs == 0) return;
    const int selected = tab_.GetCurSel();
    int chosen = selected < 0 ? (step > 0 ? 0 : tabs - 1) : selected + step;
    if (goRound) chosen = (chosen % tabs + tabs) % tabs;
    // A tab whose page is not activated is refused as a click on it is.
    tab_.ChooseItem(chosen);
}

void PropertyPageHost::KeepFocusInPages() {
    // Hiding the window with the focus hands the focus to its parent.
    HWND focus = GetFocus();
    if (IsChild(tab_.m_hWnd, focus) && IsWindowVisible(focus)) return;
    HWND dialog = AfxOwningDialog(m_hWnd);
    HWND next = AfxNextTabStop(dialog, tab_.m_hWnd, false);
    if (next == nullptr || !IsChild(tab_.m_hWnd, next)) next = tab_.m_hWnd;
    ::SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
}
