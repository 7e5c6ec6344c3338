// SPDX-License-Identifier: BSD-2-Clause
// The decoder's property page: the library build ("precise", zavgen, or
// "fast", zavopt), the output channels and gapless trimming, and a
// read-only status block that follows a running graph. Edits make the page
// dirty and tell the site; Apply writes the settings, which the filter
// reads when a graph starts. The page's size is that of its dialog
// template in the dialog font, measured on the screen it will be shown on.
#pragma once

#include "configurator/framework/com_ptr.h"
#include "filters/base/com_object.h"
#include "filters/mpeg_audio/decoder_settings.h"
#include "filters/mpeg_audio/decoder_status.h"

#include <ocidl.h>

namespace velm {

HRESULT CreateDecoderPage(REFIID iid, void** object);

class DecoderPage : public ComObject<IPropertyPage> {
  public:
    DecoderPage();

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
    ~DecoderPage() override;
    void* FindInterface(REFIID iid) override;

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void InitControls();
    void ShowSettings();
    void ShowStatus();
    void OnCommand(int control, int notification);

    ComPtr<IPropertyPageSite> site_;
    ComPtr<IDecoderStatus> status_; // the filter's, when the object is one
    HWND window_ = nullptr;
    DecoderSettings settings_;
    bool dirty_ = false;
    bool showing_ = false; // the page's own control updates are no edits
};

// The size in pixels of a dialog template of this module, as the dialog
// manager lays it out.
SIZE DialogTemplateSize(int dialog);

} // namespace velm
