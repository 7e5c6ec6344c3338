// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/config_page.h"

// Gives panes their default behaviour: a minimum size measured once from the window and then kept,
// and a key filter that swallows Escape.
BEGIN_MESSAGE_MAP(ConfigPage, CDialog)
END_MESSAGE_MAP()

ConfigPage::ConfigPage(UINT templateId, const CString& title)
    : CDialog(templateId, nullptr), name_(title), caption_(title), template_id_(templateId) {}

void ConfigPage::GetMinimumSize(int* width, int* height) {
    // Without a window nothing is measured: the stored size, initially 0 by 0, is returned and
    // measure_ stays set for a later call.
    if (measure_ && m_hWnd != nullptr) {
        RECT client;
        GetClientRect(&client);
        minimum_width_ = client.right - client.left;
        minimum_height_ = client.bottom - client.top;
        measure_ = false;
    }
    *width = minimum_width_;
    *height = minimum_height_;
}

bool ConfigPage::TranslatePageKey(const MSG*) {
    return false;
}

BOOL ConfigPage::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) return TRUE;
    if (TranslatePageKey(message)) return TRUE;
    return CDialog::PreTranslateMessage(message);
}
