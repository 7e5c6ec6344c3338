// SPDX-License-Identifier: BSD-2-Clause
// What a whole in-process server shares: its module handle, its folder and
// the count that decides whether COM may unload it.
#pragma once

#include <windows.h>

#include <string>

namespace velm {

// Set by the module's DllMain.
void SetModuleInstance(HINSTANCE instance);
HINSTANCE ModuleInstance();
// The folder of the module's own file, without the trailing separator.
std::string ModuleFolder();
std::string ModulePath();

// Every live object and every IClassFactory::LockServer lock holds the
// server; CanUnloadServer says yes only when none is left.
void HoldServer();
void ReleaseServer();
bool CanUnloadServer();

} // namespace velm
