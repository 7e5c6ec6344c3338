// SPDX-License-Identifier: BSD-2-Clause
// Driver commands on the controls of the page shown. Each edit reaches the
// page the way the control itself reports a user's edit, so that the page
// marks itself changed.
#include "tests/configurator/e2e/configurator_windows.h"
#include "tests/configurator/e2e/driver_support.h"

#include <cstdio>

namespace {

constexpr UINT kSendTimeoutMs = 5000;

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result);
    return static_cast<LRESULT>(result);
}

// The control of that identifier on the page shown, or null after reporting why not.
HWND RequireControl(const Arguments& args, HWND* page) {
    const long id = NumberArgument(args, 0, -1);
    if (id <= 0) {
        Fail("a control identifier is needed");
        return nullptr;
    }
    HWND main = RequireMainWindow();
    if (main == nullptr) return nullptr;
    *page = RequireShownPage(main);
    if (*page == nullptr) return nullptr;
    HWND control = GetDlgItem(*page, static_cast<int>(id));
    if (control == nullptr) Fail("the page shown has no control %ld", id);
    return control;
}

int PrintState(HWND control) {
    const int id = GetDlgCtrlID(control);
    const std::string kind = ClassName(control);
    if (kind == "Button") {
        std::printf("check %d %d\n", id, Send(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    } else if (kind == "Edit") {
        std::printf("number %d %s\n", id, WindowText(control).c_str());
    } else if (kind == "ComboBox") {
        std::printf("choice %d %ld\n", id, static_cast<long>(Send(control, CB_GETCURSEL, 0, 0)));
    } else {
        return Fail("control %d is a %s", id, kind.c_str());
    }
    return 0;
}

} // namespace

int CheckCommand(const Arguments& args) {
    HWND page = nullptr;
    HWND control = RequireControl(args, &page);
    if (control == nullptr) return 1;
    const bool wanted = NumberArgument(args, 1, 0) != 0;
    const bool checked = Send(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // A click toggles the checkbox and tells the page.
    if (wanted != checked) Send(control, BM_CLICK, 0, 0);
    return PrintState(control);
}

int NumberCommand(const Arguments& args) {
    HWND page = nullptr;
    HWND control = RequireControl(args, &page);
    if (control == nullptr) return 1;
    if (args.size() < 2) return Fail("number needs the text to type");
    // Setting an edit control's text notifies its parent of the change.
    Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[1].c_str()));
    return PrintState(control);
}

int ChooseCommand(const Arguments& args) {
    HWND page = nullptr;
    HWND control = RequireControl(args, &page);
    if (control == nullptr) return 1;
    const long index = NumberArgument(args, 1, -1);
    if (index < 0 || Send(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0) == CB_ERR)
        return Fail("no entry %ld in the list", index);
    // A choice made in the list reports itself to the page like this.
    Send(page, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), CBN_SELCHANGE),
         reinterpret_cast<LPARAM>(control));
    return PrintState(control);
}

int ReadCommand(const Arguments& args) {
    HWND page = nullptr;
    HWND control = RequireControl(args, &page);
    return control != nullptr ? PrintState(control) : 1;
}

int EscapeCommand(const Arguments& args) {
    HWND page = nullptr;
    HWND control = RequireControl(args, &page);
    if (control == nullptr) return 1;
    // Posted like a key press, so that it goes through the program's message
    // loop and its pre-translation, as typed keys do.
    PostMessageA(control, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageA(control, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    // Nothing tells when a posted key has been handled; a program that idles
    // handles it at once, and a closing window would be gone well within this.
    Sleep(500);
    HWND main = FindMainWindow();
    if (main == nullptr || !Responds(main)) {
        std::printf("window closed\n");
        return 0;
    }
    std::printf("window open\n");
    return 0;
}
