// SPDX-License-Identifier: BSD-2-Clause
// Identifiers of the configurator's resources and controls, shared by the
// resource script and the code.
#pragma once

#define IDR_MAINFRAME 128          // icon group of the program
#define IDD_CONFIGURATOR 128       // main window
#define IDD_PROPERTY_PAGE_HOST 147 // one filter's pane
#define IDC_PAGE_TABS 1001
#define IDC_FILTER_TREE 1002
#define IDC_PAGE_AREA 1003
#define IDC_SEPARATOR 1005
