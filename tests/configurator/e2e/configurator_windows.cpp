// SPDX-License-Identifier: BSD-2-Clause
#include "tests/configurator/e2e/configurator_windows.h"

namespace {

constexpr char kDialogClass[] = "#32770";

struct Search {
    HWND parent;
    DWORD process;
    HWND found;
};

BOOL CALLBACK FindVisibleDialogChild(HWND child, LPARAM param) {
    Search* search = reinterpret_cast<Search*>(param);
    if (GetParent(child) != search->parent || !IsWindowVisible(child) ||
        ClassName(child) != kDialogClass)
        return TRUE;
    search->found = child;
    return FALSE;
}

HWND VisibleDialogChild(HWND parent) {
    Search search = {parent, 0, nullptr};
    EnumChildWindows(parent, FindVisibleDialogChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A message box is a dialog with the text static, another top-level window
// of the process. It counts before it is shown: it is made hidden and shown
// once its modal loop finds nothing else to do.
BOOL CALLBACK FindMessageBoxWindow(HWND window, LPARAM param) {
    Search* search = reinterpret_cast<Search*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (window == search->parent || process != search->process ||
        ClassName(window) != kDialogClass || GetDlgItem(window, kMessageBoxText) == nullptr)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

std::string WindowText(HWND window) {
    // GetWindowText does not ask windows of other processes for their text.
    char text[512] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_NORMAL, 5000, &copied);
    text[sizeof text - 1] = '\0';
    return text;
}

std::string ClassName(HWND window) {
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

HWND FindMainWindow() {
    HWND main = FindWindowA(kDialogClass, kMainTitle);
    return main != nullptr && IsWindowVisible(main) ? main : nullptr;
}

HWND ShownPane(HWND main) {
    return VisibleDialogChild(main);
}

HWND ShownPage(HWND tabs) {
    return VisibleDialogChild(tabs);
}

HWND FindMessageBox(HWND main) {
    Search search = {main, 0, nullptr};
    GetWindowThreadProcessId(main, &search.process);
    EnumWindows(FindMessageBoxWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool WaitUntil(DWORD timeoutMs, const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(20);
    }
}

bool Responds(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
}
