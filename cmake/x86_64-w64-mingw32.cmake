# SPDX-License-Identifier: BSD-2-Clause
# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZAV_MINGW_PREFIX x86_64-w64-mingw32)
set(ZAV_WINEARCH win64)
set(ZAV_MINGW_TARGET_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
