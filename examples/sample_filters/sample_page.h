// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: a property page
// that shows the settings of one page description in a dialog of its own
// and keeps them in the current user's registry. Edits make the page dirty
// and tell the page site; Apply writes the settings and makes it clean.
#pragma once

#include "examples/sample_filters/catalog.h"
#include "filters/base/com_object.h"

#include <ocidl.h>

#include <vector>

namespace velm_sample {

HRESULT CreateSamplePage(REFCLSID clsid, REFIID iid, void** object);

class SamplePage : public velm::ComObject<IPropertyPage> {
  public:
    explicit SamplePage(const PageDescription& description);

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

  private:
    ~SamplePage() override;
    void* FindInterface(REFIID iid) override;

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void InitControls();
    void ShowValues();
    void OnControlChanged(int control, int notification);
    void ReadValue(size_t field);

    const PageDescription& description_;
    IPropertyPageSite* site_ = nullptr;
    IUnknown* filter_ = nullptr; // the object whose settings the page shows
    HWND window_ = nullptr;
    std::vector<DWORD> values_; // one per field, as edited
    bool dirty_ = false;
    bool showing_values_ = false; // the page's own control updates are no edits
};

} // namespace velm_sample
