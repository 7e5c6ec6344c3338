# SPDX-License-Identifier: BSD-2-Clause
# Cross build for 32-bit Windows with Debian's mingw-w64 (posix thread model).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZAV_MINGW_PREFIX i686-w64-mingw32)
set(ZAV_WINEARCH win32)
# The 32-bit ABI promises only 4-byte stack alignment to callees; SSE2 code
# realigns its own frame.
set(ZAV_MINGW_TARGET_FLAGS "-mstackrealign")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
