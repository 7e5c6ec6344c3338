// SPDX-License-Identifier: BSD-2-Clause
// The configurator program: its application object and entry point.
#include "configurator/configurator_app.h"

ConfiguratorApp theApp;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return AfxWinMain();
}
