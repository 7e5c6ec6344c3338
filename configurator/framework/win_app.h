// SPDX-License-Identifier: BSD-2-Clause
// CWinApp: the one application object of the program and the framework's
// program-wide helpers (message boxes, resource lookup, the main window).
#pragma once

#include "configurator/framework/cmd_target.h"
#include "configurator/framework/wnd.h"

#include <string>

// The framework's Help command.
#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CWinApp : public CCmdTarget {
  public:
    // The newest application object is the program's application.
    CWinApp();
    ~CWinApp() override;

    // The program's work; FALSE ends the program without a message loop.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // The message loop, for an application whose InitInstance returns TRUE.
    virtual int Run();

    // Message boxes are captioned with this name: the program's file name
    // without its folder and extension.
    const char* m_pszAppName;
    CWnd* m_pMainWnd = nullptr;

    virtual int DoMessageBox(const char* text, UINT type);

    afx_msg void OnHelp();

  private:
    std::string app_name_;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
int AfxMessageBox(const char* text, UINT type = MB_OK);
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);
// The configurator's dialogs hold no ActiveX controls of their own: there is
// nothing to prepare.
inline void AfxEnableControlContainer() {}

// The program's entry: runs the application object's InitInstance, then
// its message loop or ExitInstance.
int AfxWinMain();
