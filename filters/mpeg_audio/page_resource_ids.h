// SPDX-License-Identifier: BSD-2-Clause
// Identifiers of the property page's dialog and controls, shared by the
// resource script and the code.
#pragma once

#define IDD_DECODER_PAGE 300

#define IDC_LIBRARY 3001
#define IDC_CHANNELS 3002
#define IDC_GAPLESS 3003
#define IDC_STATUS_LAYER 3010
#define IDC_STATUS_MODE 3011
#define IDC_STATUS_RATE 3012
#define IDC_STATUS_BIT_RATE 3013
#define IDC_STATUS_FRAMES 3014
#define IDC_STATUS_DAMAGED 3015
