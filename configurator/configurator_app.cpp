// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/configurator_app.h"

#include "configurator/configurator_dialog.h"
#include "configurator/product.h"

#include <commctrl.h>

BEGIN_MESSAGE_MAP(ConfiguratorApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL ConfiguratorApp::InitInstance() {
    InitCommonControls();
    CWinApp::InitInstance();
    AfxEnableControlContainer();

    // Only a new single-threaded apartment of this thread will do; one that
    // is already there (S_FALSE) is not the program's own.
    if (CoInitialize(nullptr) != S_OK) return FALSE;

    CString title;
    title.Format(velm::kTitleFormat, velm::kProductName, velm::kTitleSuffix);
    ConfiguratorDialog* dialog = new ConfiguratorDialog(title);
    m_pMainWnd = dialog;
    dialog->RunFilterDialog();
    m_pMainWnd = nullptr;
    delete dialog;
    return FALSE;
}
