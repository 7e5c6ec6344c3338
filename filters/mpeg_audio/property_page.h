// SPDX-License-Identifier: BSD-2-Clause
// The decoder's property page: the library build ("precise", zavgen, or
// "fast", zavopt), the output channels and gapless trimming, and a
// read-only status block that follows a running graph. Edits make the page
// dirty and tell the site; Apply writes the settings, which the filter
// reads when a graph starts. The page's size is that of its dialog
// template in the dialog font, measured on the screen it will be shown on.
#pragma once

#include "filters/base/dialog_page.h"
#include "filters/mpeg_audio/decoder_settings.h"
#include "filters/mpeg_audio/decoder_status.h"

namespace velm {

HRESULT CreateDecoderPage(REFCLSID clsid, REFIID iid, void** object);

class DecoderPage : public DialogPage {
  public:
    DecoderPage();

    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Apply() override;

  private:
    SIZE PageSize() override;
    void OnInitDialog() override;
    void OnCommand(int control, int notification) override;
    bool OnMessage(UINT message, WPARAM wParam) override;
    void ShowSettings();
    void ShowStatus();

    ComPtr<IDecoderStatus> status_; // the filter's, when the object is one
    DecoderSettings settings_;
};

// The size in pixels of a dialog template of this module, as the dialog
// manager lays it out.
SIZE DialogTemplateSize(int dialog);

} // namespace velm
