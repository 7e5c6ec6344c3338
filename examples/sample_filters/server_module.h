// SPDX-License-Identifier: BSD-2-Clause
// Sample filters for trying and testing the configurator: what the whole
// in-process server shares, its module handle and the count that decides
// whether COM may unload it.
#pragma once

#include <windows.h>

namespace velm_sample {

HINSTANCE ModuleInstance();

// Every live object and every IClassFactory::LockServer lock holds the
// server; DllCanUnloadNow says yes only when none is left.
void HoldServer();
void ReleaseServer();

} // namespace velm_sample
