// SPDX-License-Identifier: BSD-2-Clause
// Screen pixels per inch, which the pixel numbers of a layout are measured
// against: numbers given for a 96-dpi screen are scaled for the window's.
#pragma once

#include <windows.h>

// The dpi of the screen that the window is on: its own where the system
// tells screens apart (GetDpiForWindow, Windows 10 version 1607 and later),
// else the system's. A program that has not declared itself aware of the
// dpi is told 96.
UINT AfxGetWindowDpi(HWND window);
