// SPDX-License-Identifier: BSD-2-Clause
#include "tests/configurator/message_box_watcher.h"

#include "configurator/framework/wnd.h"

namespace {

// Answers message boxes on behalf of a test. The constructor hooks the calling thread; once a
// message box has handled WM_INITDIALOG, Hook records its caption, owner, text and icon and then
// posts a click on OK. The hook procedure gets no user pointer, so it finds the record through
// g_shown. For that reason one watcher can be live at a time, and it sees boxes of the thread that
// made it.
MessageBoxWatcher* g_watcher = nullptr;
std::vector<ShownMessageBox>* g_shown = nullptr;

std::string ClassName(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// A message box is a top-level dialog of the dialog manager's own, which the
// program made no object for.
bool IsMessageBox(HWND window) {
    return ClassName(window) == "#32770" && CWnd::FromHandlePermanent(window) == nullptr &&
           (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0;
}

BOOL CALLBACK InspectControl(HWND control, LPARAM lParam) {
    ShownMessageBox* box = reinterpret_cast<ShownMessageBox*>(lParam);
    if (ClassName(control) != "Static") return TRUE;
    if ((GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        // An icon control that holds an icon.
        if (SendMessageA(control, STM_GETICON, 0, 0) != 0) box->has_icon = true;
        return TRUE;
    }
    // The longest static text wins, so the order in which the controls are enumerated does not
    // matter.
    const std::string text = TextOf(control);
    if (text.size() > box->text.size()) box->text = text;
    return TRUE;
}

} // namespace

MessageBoxWatcher::MessageBoxWatcher() {
    g_watcher = this;
    // Set before the hook goes in, so that its first call already finds the list.
    g_shown = &shown_;
    hook_ = SetWindowsHookExA(WH_CALLWNDPROCRET, &MessageBoxWatcher::Hook, nullptr,
                              GetCurrentThreadId());
}

MessageBoxWatcher::~MessageBoxWatcher() {
    UnhookWindowsHookEx(hook_);
    g_watcher = nullptr;
    g_shown = nullptr;
}

std::vector<std::string> MessageBoxWatcher::Texts() const {
    std::vector<std::string> texts;
    for (const ShownMessageBox& box : shown_) texts.push_back(box.text);
    return texts;
}

LRESULT CALLBACK MessageBoxWatcher::Hook(int code, WPARAM wParam, LPARAM lParam) {
    const CWPRETSTRUCT* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && g_shown != nullptr && call->message == WM_INITDIALOG &&
        IsMessageBox(call->hwnd)) {
        // The text starts empty and the icon flag false; the enumeration below fills them in
        // before the record is stored.
        ShownMessageBox box{"", TextOf(call->hwnd), false, GetWindow(call->hwnd, GW_OWNER)};
        EnumChildWindows(call->hwnd, &InspectControl, reinterpret_cast<LPARAM>(&box));
        g_shown->push_back(box);
        // Posted, not sent: the box is still being set up at this point, and its own message loop
        // takes the click once it runs.
        PostMessageA(call->hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
