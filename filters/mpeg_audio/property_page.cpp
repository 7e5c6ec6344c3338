// SPDX-License-Identifier: BSD-2-Clause
#include "filters/mpeg_audio/property_page.h"

#include "filters/base/server_module.h"
#include "filters/mpeg_audio/decoder_ids.h"
#include "filters/mpeg_audio/page_resource_ids.h"

#include <cstdio>
#include <string>

namespace velm {
namespace {

// Runs the decoder's settings page, which edits a copy of the settings and shows the decoder's
// live status. The copy is read from the stored settings, put into the controls by ShowSettings,
// changed by OnCommand, and written back only by Apply. The status takes a separate path: a timer
// makes ShowStatus ask the filter through IDecoderStatus. The choice texts stand in the order of
// the enumerators' numbers, since combo box indices and settings are converted directly into each
// other.
const char* const kLibraryChoices[] = {"Precise (zavgen)", "Fast (zavopt)"};
const char* const kChannelChoices[] = {"As the source", "Stereo", "Mono mix", "Left", "Right"};
constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT kStatusPeriod = 500; // milliseconds

INT_PTR CALLBACK MeasureProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

const char* ModeName(int mode) {
    static const char* const names[] = {"stereo", "joint stereo", "dual channel", "single channel"};
    // A mode outside 0 to 3 gives a dash instead of reading past the table.
    return mode >= 0 && mode < 4 ? names[mode] : "-";
}

std::string VersionName(int version) {
    return version == 25 ? "MPEG-2.5" : version == 2 ? "MPEG-2" : "MPEG-1";
}

} // namespace

HRESULT CreateDecoderPage(REFCLSID, REFIID iid, void** object) {
    return HandOutNew(new DecoderPage(), iid, object);
}

SIZE DialogTemplateSize(int dialog) {
    SIZE size = {0, 0};
    // The dialog itself, never shown, measures its template: the dialog
    // manager's own conversion from dialog units at this screen's DPI.
    HWND window = CreateDialogParamA(ModuleInstance(), MAKEINTRESOURCEA(dialog), GetDesktopWindow(),
                                     MeasureProc, 0);
    if (window == nullptr) return size;
    RECT rect = {};
    GetWindowRect(window, &rect);
    // GetWindowRect gives screen coordinates, so only differences matter: edges at 120 and 420
    // make a width of 300.
    size.cx = rect.right - rect.left;
    size.cy = rect.bottom - rect.top;
    DestroyWindow(window);
    return size;
}

DecoderPage::DecoderPage()
    : DialogPage(IDD_DECODER_PAGE, kPageTitle), settings_(ReadDecoderSettings()) {}

SIZE DecoderPage::PageSize() {
    return DialogTemplateSize(IDD_DECODER_PAGE);
}

STDMETHODIMP DecoderPage::SetObjects(ULONG count, IUnknown** objects) {
    // Let go of the previous filter first, so that a call with count 0, by which a site withdraws
    // its objects, ends with no status source.
    status_ = nullptr;
    if (count == 0) return S_OK;
    if (objects == nullptr || objects[0] == nullptr) return E_POINTER;
    // Any object will do for the settings; the status comes from our filter.
    objects[0]->QueryInterface(kIidDecoderStatus, status_.ReleaseAndGetVoidAddressOf());
    // Edits not yet applied are dropped here, so dirty_ is cleared along with them.
    settings_ = ReadDecoderSettings();
    dirty_ = false;
    if (window_ != nullptr) ShowSettings();
    return S_OK;
}

STDMETHODIMP DecoderPage::Apply() {
    if (!dirty_) return S_OK;
    if (!WriteDecoderSettings(settings_)) return E_FAIL; // stays dirty: nothing is lost
    dirty_ = false;
    return S_OK;
}

void DecoderPage::OnInitDialog() {
    for (const char* text : kLibraryChoices)
        SendDlgItemMessageA(window_, IDC_LIBRARY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    for (const char* text : kChannelChoices)
        SendDlgItemMessageA(window_, IDC_CHANNELS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The lists must be filled first: CB_SETCURSEL can only select an entry that exists.
    ShowSettings();
    ShowStatus();
    SetTimer(window_, kStatusTimer, kStatusPeriod, nullptr);
}

bool DecoderPage::OnMessage(UINT message, WPARAM wParam) {
    if (message != WM_TIMER || wParam != kStatusTimer) return false;
    ShowStatus();
    return true;
}

void DecoderPage::ShowSettings() {
    showing_ = true;
    SendDlgItemMessageA(window_, IDC_LIBRARY, CB_SETCURSEL, WPARAM(settings_.library), 0);
    SendDlgItemMessageA(window_, IDC_CHANNELS, CB_SETCURSEL, WPARAM(settings_.channels), 0);
    CheckDlgButton(window_, IDC_GAPLESS, settings_.gapless ? BST_CHECKED : BST_UNCHECKED);
    showing_ = false;
}

void DecoderPage::ShowStatus() {
    DecoderStatus status;
    // The fields are read only after GetStatus has succeeded; a rate of 0 counts as no status,
    // even if the filter is active.
    const bool known =
        status_ && SUCCEEDED(status_->GetStatus(&status)) && status.active && status.sampleRate > 0;
    // With known false every field gets a dash, whatever text was built for it, so the lines below
    // need no test of their own.
    auto set = [&](int control, const std::string& text) {
        SetDlgItemTextA(window_, control, known ? text.c_str() : "-");
    };
    // Large enough for a 64-bit count, which takes up to 20 digits and a terminator.
    char number[32];
    set(IDC_STATUS_LAYER, VersionName(status.version) + " Layer " +
                              std::string(status.layer == 1   ? "I"
                                          : status.layer == 2 ? "II"
                                                              : "III"));
    set(IDC_STATUS_MODE, ModeName(status.mode));
    std::snprintf(number, sizeof number, "%d Hz", int(status.sampleRate));
    set(IDC_STATUS_RATE, number);
    std::snprintf(number, sizeof number, "%d kbit/s", int(status.bitRate / 1000));
    set(IDC_STATUS_BIT_RATE, number);
    std::snprintf(number, sizeof number, "%llu",
                  static_cast<unsigned long long>(status.framesDecoded));
    set(IDC_STATUS_FRAMES, number);
    std::snprintf(number, sizeof number, "%llu",
                  static_cast<unsigned long long>(status.damagedFrames));
    set(IDC_STATUS_DAMAGED, number);
}

void DecoderPage::OnCommand(int control, int notification) {
    if (control == IDC_LIBRARY && notification == CBN_SELCHANGE) {
        const LRESULT choice = SendDlgItemMessageA(window_, IDC_LIBRARY, CB_GETCURSEL, 0, 0);
        if (choice == CB_ERR) return;
        settings_.library = choice == 1 ? LibraryChoice::kFast : LibraryChoice::kPrecise;
    } else if (control == IDC_CHANNELS && notification == CBN_SELCHANGE) {
        const LRESULT choice = SendDlgItemMessageA(window_, IDC_CHANNELS, CB_GETCURSEL, 0, 0);
        // CB_ERR means nothing is selected; the upper bound is tested before the cast, so that no
        // number past the last choice gets into the settings.
        if (choice == CB_ERR || choice >= LRESULT(kChannelChoiceCount)) return;
        settings_.channels = static_cast<ChannelChoice>(choice);
    } else if (control == IDC_GAPLESS && notification == BN_CLICKED) {
        settings_.gapless = IsDlgButtonChecked(window_, IDC_GAPLESS) == BST_CHECKED;
    } else {
        return;
    }
    // Reached only when a control has set a value in settings_; the returns above leave the page
    // as it was.
    MarkDirty();
}

} // namespace velm
