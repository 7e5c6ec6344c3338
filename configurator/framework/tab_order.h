// SPDX-License-Identifier: BSD-2-Clause
// Tab and Shift+Tab in the framework's dialogs. The order is the system's:
// the dialog's children in their order, each visible and enabled window with
// WS_TABSTOP a stop, and the children of a window with WS_EX_CONTROLPARENT
// (a dialog nested as a control, for one) visited where that window stands.
// One thing differs: a window that is both a stop and a control parent is a
// stop of its own, before its children. The system's dialog manager skips
// such a window, so a tab control that holds its pages could either be
// reached or lead into the pages, never both.
#pragma once

#include <windows.h>

// The dialog whose controls a nested dialog's keys move between: the
// outermost of the dialogs that are controls (DS_CONTROL) of their parent.
HWND AfxOwningDialog(HWND dialog);

// The stop after (or before, backwards) the window from, going round at the
// end; the first (or last) stop when from is null or not inside the dialog.
// A window inside a stop that is no control parent (a combo box's edit)
// counts as that stop. Null when the dialog has no stop.
HWND AfxNextTabStop(HWND dialog, HWND from, bool backwards);

// Moves the focus for a Tab key press bound for a window inside the dialog
// (Shift+Tab goes backwards), unless the window that has it asks for Tab
// keys itself; TRUE when it did. Ctrl+Tab and Alt+Tab are not its business.
BOOL AfxStepTabFocus(HWND dialog, const MSG* message);
