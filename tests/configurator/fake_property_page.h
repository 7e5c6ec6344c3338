// SPDX-License-Identifier: BSD-2-Clause
// A property page that the tests configure: its size and title, whether it
// describes and activates itself, whether it reports changes. Its window is
// an edit control made inside the parent it is activated in. Pages are made
// through class factories registered in the test's apartment, the way the
// host makes a filter's pages.
#pragma once

#include "configurator/framework/com_ptr.h"
#include "tests/configurator/fake_com.h"

#include <ocidl.h>

#include <map>
#include <string>
#include <vector>

struct FakePageBehaviour {
    std::string name; // names its events: "name.Method"
    int width = 100;
    int height = 100;
    const wchar_t* title = L"Page";
    HRESULT info_result = S_OK;
    HRESULT activate_result = S_OK;
    HRESULT dirty_result = S_FALSE;
};

class FakePropertyPage : public FakeOf<IPropertyPage, IID_IPropertyPage> {
  public:
    explicit FakePropertyPage(const FakePageBehaviour& behaviour);
    ~FakePropertyPage() override;

    // The page of that name alive right now, or null.
    static FakePropertyPage* Find(const std::string& name);

    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Show(UINT command) override;
    STDMETHODIMP Move(LPCRECT rect) override;
    STDMETHODIMP IsPageDirty() override;
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR helpDirectory) override;
    STDMETHODIMP TranslateAccelerator(MSG* message) override;

    FakePageBehaviour behaviour;
    HWND window = nullptr;
    HWND activated_parent = nullptr;
    RECT activated_rect = {};
    RECT moved_rect = {};
    ComPtr<IPropertyPageSite> site;
    std::vector<ComPtr<IUnknown>> objects;

  private:
    void Event(const std::string& what) { RecordEvent(behaviour.name + "." + what); }
};

// Registers one class factory per page class for the life of this object.
class FakePageClasses {
  public:
    FakePageClasses() = default;
    FakePageClasses(const FakePageClasses&) = delete;
    FakePageClasses& operator=(const FakePageClasses&) = delete;
    ~FakePageClasses();

    // The class identifier under which pages of this behaviour are made.
    CLSID Add(const FakePageBehaviour& behaviour);

  private:
    std::vector<DWORD> cookies_;
    std::vector<ComPtr<IClassFactory>> factories_;
};
