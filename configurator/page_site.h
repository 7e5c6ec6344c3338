// SPDX-License-Identifier: BSD-2-Clause
// PageSite: the site that each hosted property page talks back to. It knows
// only the locale; the configurator has no Apply button for status changes
// to enable and asks each page whether it changed when OK is pressed.
#pragma once

#include <windows.h>
#include <ocidl.h>

class PageSite : public IPropertyPageSite {
  public:
    explicit PageSite(LCID locale) : locale_(locale) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP OnStatusChange(DWORD flags) override;
    STDMETHODIMP GetLocaleID(LCID* locale) override;
    STDMETHODIMP GetPageContainer(IUnknown** container) override;
    STDMETHODIMP TranslateAccelerator(MSG* message) override;

    virtual ~PageSite() = default;

  private:
    LONG reference_count_ = 0;
    DWORD status_ = 0; // flags of the last status change; kept for inspection only
    LCID locale_;
};
