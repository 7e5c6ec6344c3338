// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: identifiers of
// the pages' dialogs and controls, shared by the resource script and the
// code.
#pragma once

#define IDD_GENERAL_PAGE 200
#define IDD_OUTPUT_PAGE 201
#define IDD_VOLUME_PAGE 202
// Named by the "Unavailable" page but left out of the resources on purpose,
// so that the page cannot make its window.
#define IDD_UNAVAILABLE_PAGE 203

#define IDC_HIGH_QUALITY 1101
#define IDC_BUFFER_FRAMES 1102
#define IDC_OUTPUT_FORMAT 1201
#define IDC_VOLUME 1301
