// SPDX-License-Identifier: BSD-2-Clause
// Where the driver finds the parts of the running configurator: its main
// window by title, the pane shown in it, the pane's tabs, the page shown
// under them, and a message box that the program has opened.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

constexpr char kMainTitle[] = "Velm Q8 4.5 Configurator";
constexpr int kTreeControl = 1002;
constexpr int kTabControl = 1001;
constexpr int kMessageBoxText = 0xFFFF; // the static that holds a message box's text

std::string WindowText(HWND window);
std::string ClassName(HWND window);

// The configurator's main window once it is visible, else null.
HWND FindMainWindow();
// The visible pane (a child dialog of the main window), or null.
HWND ShownPane(HWND main);
// The visible page window among the children of a pane's tab control, or null.
HWND ShownPage(HWND tabs);
// A message box of the main window's process, shown or about to be, or null.
HWND FindMessageBox(HWND main);

// Polls every 20 ms until done() holds or timeoutMs have passed.
bool WaitUntil(DWORD timeoutMs, const std::function<bool()>& done);
// True once the window's thread has handled a message sent now, so that
// what was sent to it before is done.
bool Responds(HWND window);
