// SPDX-License-Identifier: BSD-2-Clause
#include "tests/configurator/fake_property_page.h"

#include <cstring>
#include <cwchar>

namespace {

// Makes property pages whose whole life a test can follow: a page enters a map under its name when
// it is built, leaves it when it is destroyed, and logs the interface calls it receives in
// between. FakePageClasses::Add registers a factory that makes a new page for each request.
// Activate then creates the edit control that Show and Move act on, until Deactivate or the
// destructor destroys it. The map holds plain pointers and adds no reference, so a page from Find
// is valid only while somebody else keeps it alive.
std::map<std::string, FakePropertyPage*>& LivePages() {
    static std::map<std::string, FakePropertyPage*> pages;
    return pages;
}

// Runs on for the whole process and is not reset, so classes added by different FakePageClasses
// objects get different identifiers too.
int g_nextPageClass = 0x100;

// Allocates with CoTaskMemAlloc because the caller of GetPageInfo frees the strings with
// CoTaskMemFree. The added one is for the terminator: L"Page" needs 5 characters, 10 bytes.
wchar_t* CoTaskCopy(const wchar_t* text) {
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    wchar_t* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    std::memcpy(copy, text, bytes);
    return copy;
}

} // namespace

FakePropertyPage::FakePropertyPage(const FakePageBehaviour& pageBehaviour)
    : behaviour(pageBehaviour) {
    // A second page of the same name takes over the entry, and Find then returns the newer one.
    LivePages()[behaviour.name] = this;
    Event("Created");
}

FakePropertyPage::~FakePropertyPage() {
    // What the page holds goes before it records its end.
    site.Reset();
    objects.clear();
    // Destroying a parent window destroys its children, so the handle may already be dead although
    // it is not null.
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    auto found = LivePages().find(behaviour.name);
    // The entry may by now belong to a newer page of the same name, which must stay findable.
    if (found != LivePages().end() && found->second == this) LivePages().erase(found);
    Event("Destroyed");
}

FakePropertyPage* FakePropertyPage::Find(const std::string& name) {
    auto found = LivePages().find(name);
    return found == LivePages().end() ? nullptr : found->second;
}

STDMETHODIMP FakePropertyPage::SetPageSite(IPropertyPageSite* newSite) {
    Event(newSite != nullptr ? "SetPageSite(site)" : "SetPageSite(null)");
    site = ComPtr<IPropertyPageSite>(newSite);
    return S_OK;
}

STDMETHODIMP FakePropertyPage::Activate(HWND parent, LPCRECT rect, BOOL modal) {
    Event(modal ? "Activate(modal)" : "Activate");
    // Returns before the parent and rectangle are stored, so a page that refuses to activate keeps
    // its earlier values and makes no window.
    if (FAILED(behaviour.activate_result)) return behaviour.activate_result;
    activated_parent = parent;
    activated_rect = *rect;
    // RECT holds edges while the call takes a size: left 10 and right 110 give a width of 100.
    window =
        CreateWindowExA(0, "EDIT", behaviour.name.c_str(), WS_CHILD | WS_BORDER | WS_TABSTOP,
                        rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                        parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    return window != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP FakePropertyPage::Deactivate() {
    // The two texts show whether the host deactivated the page before or after its window was
    // destroyed.
    Event(window != nullptr && IsWindow(window) ? "Deactivate" : "Deactivate(no window)");
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    window = nullptr;
    return S_OK;
}

STDMETHODIMP FakePropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    Event("GetPageInfo");
    if (FAILED(behaviour.info_result)) return behaviour.info_result;
    info->size.cx = behaviour.width;
    info->size.cy = behaviour.height;
    // A null title is passed on as null, so a test can configure a page without one.
    info->pszTitle = behaviour.title != nullptr ? CoTaskCopy(behaviour.title) : nullptr;
    info->pszDocString = CoTaskCopy(L"documentation");
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP FakePropertyPage::SetObjects(ULONG count, IUnknown** newObjects) {
    Event("SetObjects(" + std::to_string(count) + ")");
    // The new objects are held before the old ones are let go.
    std::vector<ComPtr<IUnknown>> given;
    for (ULONG i = 0; i < count; ++i) given.emplace_back(newObjects[i]);
    objects.swap(given);
    return S_OK;
}

STDMETHODIMP FakePropertyPage::Show(UINT command) {
    // Any command other than these two, SW_SHOW for instance, is logged as plain "Show".
    Event(command == SW_HIDE ? "Show(hide)" : command == SW_SHOWNORMAL ? "Show(normal)" : "Show");
    if (window != nullptr) ShowWindow(window, static_cast<int>(command));
    return S_OK;
}

STDMETHODIMP FakePropertyPage::Move(LPCRECT rect) {
    Event("Move");
    moved_rect = *rect;
    if (window != nullptr)
        MoveWindow(window, rect->left, rect->top, rect->right - rect->left,
                   rect->bottom - rect->top, TRUE);
    return S_OK;
}

STDMETHODIMP FakePropertyPage::IsPageDirty() {
    Event("IsPageDirty");
    // S_OK means that the page has changes and S_FALSE, the default, that it has none.
    return behaviour.dirty_result;
}

STDMETHODIMP FakePropertyPage::Apply() {
    Event("Apply");
    return S_OK;
}

STDMETHODIMP FakePropertyPage::Help(LPCOLESTR) {
    Event("Help");
    return E_NOTIMPL;
}

STDMETHODIMP FakePropertyPage::TranslateAccelerator(MSG*) {
    Event("TranslateAccelerator");
    // S_FALSE says that the page did not use the key, which leaves it to the host.
    return S_FALSE;
}

FakePageClasses::~FakePageClasses() {
    // The classes are withdrawn here in the body, before the member factories_ lets go of the
    // factories.
    for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
}

CLSID FakePageClasses::Add(const FakePageBehaviour& behaviour) {
    const CLSID id = TestClassId(g_nextPageClass++);
    ComPtr<IClassFactory> factory;
    factory.Attach(new FakeClassFactory([behaviour](REFIID iid, void** object) {
        return HandOutNew(new FakePropertyPage(behaviour), iid, object);
    }));
    DWORD cookie = 0;
    // Only a registration that succeeded has a cookie to revoke. The factory is kept in either
    // case, so each Add leaves exactly one more live fake.
    if (SUCCEEDED(CoRegisterClassObject(id, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &cookie)))
        cookies_.push_back(cookie);
    factories_.push_back(std::move(factory));
    return id;
}
