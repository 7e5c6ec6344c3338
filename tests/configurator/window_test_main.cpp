// SPDX-License-Identifier: BSD-2-Clause
// The window tests run on one thread in a single-threaded apartment, as the
// configurator does; the fake classes are registered in that apartment.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    InitCommonControls();
    if (FAILED(CoInitialize(nullptr))) return 2;
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
