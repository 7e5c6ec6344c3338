// SPDX-License-Identifier: BSD-2-Clause
// ZAV_TEST_ADDRESS_SANITIZER is 1 in an AddressSanitizer build (GCC or
// clang), which then also has the sanitizer's interface for marking memory.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZAV_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAV_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if ZAV_TEST_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif
