// SPDX-License-Identifier: BSD-2-Clause
// The application framework that the configurator is written against: an
// application object, dialogs with message maps and data exchange, the
// tree and tab controls, 8-bit strings, the screen's dpi.
#pragma once

#include "configurator/framework/afx_string.h"
#include "configurator/framework/cmd_target.h"
#include "configurator/framework/controls.h"
#include "configurator/framework/dialog.h"
#include "configurator/framework/dpi.h"
#include "configurator/framework/win_app.h"
#include "configurator/framework/wnd.h"
