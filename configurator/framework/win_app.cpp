// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/framework/win_app.h"

#include <string>

namespace {

// Keeps the program's application object and drives its life. The CWinApp constructor stores the
// object in this pointer, so one must exist before AfxWinMain runs. AfxWinMain calls InitInstance;
// on TRUE, Run pumps messages and finishes with ExitInstance, and on FALSE the main window is
// destroyed and ExitInstance is called directly.
CWinApp* g_application = nullptr;

std::string ModulePath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that does not fit returns the full buffer size, MAX_PATH, and becomes an empty string
    // rather than a truncated name.
    return std::string(path, length < MAX_PATH ? length : 0);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searched after the folder is cut off, so a dot in a folder name does not count:
    // "C:\v1.2\Setup.exe" gives "Setup".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

} // namespace

CWinApp::CWinApp() : app_name_(BaseName(ModulePath())) {
    // Points into app_name_, so it is valid only while that string is unchanged and the object
    // lives.
    m_pszAppName = app_name_.c_str();
    g_application = this;
}

CWinApp::~CWinApp() {
    // A newer application object may have taken the place; it stays registered.
    if (g_application == this) g_application = nullptr;
}

int CWinApp::Run() {
    MSG message;
    // Ends on WM_QUIT (0) and also on an error (-1), which a plain test for non-zero would take
    // for a message.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!AfxWalkPreTranslateTree(nullptr, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return ExitInstance();
}

int CWinApp::DoMessageBox(const char* text, UINT type) {
    HWND owner = GetActiveWindow();
    // Without an owner the main window would stay usable behind the box.
    if (owner == nullptr && m_pMainWnd != nullptr) owner = m_pMainWnd->m_hWnd;
    return MessageBoxA(owner, text, m_pszAppName, type);
}

void CWinApp::OnHelp() {
    // The program's help file sits beside it, named after it.
    std::string helpFile = ModulePath();
    const size_t dot = helpFile.find_last_of('.');
    if (dot != std::string::npos) helpFile.resize(dot);
    helpFile += ".HLP";
    HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    WinHelpA(owner, helpFile.c_str(), HELP_FINDER, 0);
}

CWinApp* AfxGetApp() {
    return g_application;
}

CWnd* AfxGetMainWnd() {
    return g_application != nullptr ? g_application->m_pMainWnd : nullptr;
}

int AfxMessageBox(const char* text, UINT type) {
    if (g_application != nullptr) return g_application->DoMessageBox(text, type);
    return MessageBoxA(GetActiveWindow(), text, nullptr, type);
}

// Ignores both arguments: resources are looked up in the program's own executable.
HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR) {
    return GetModuleHandleA(nullptr);
}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd != nullptr && app->m_pMainWnd->m_hWnd != nullptr)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
