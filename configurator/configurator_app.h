// SPDX-License-Identifier: BSD-2-Clause
// ConfiguratorApp: the configurator's application object. Its InitInstance
// is the whole run of the program.
#pragma once

#include "configurator/framework/framework.h"

class ConfiguratorApp : public CWinApp {
  public:
    // Starts COM, shows the main window until it is closed, and returns
    // FALSE so that the program then ends.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
