# SPDX-License-Identifier: BSD-2-Clause
# What the two Windows toolchains share: Debian's mingw-w64 with the posix
# thread model, for the target that ZAV_MINGW_PREFIX names.
set(CMAKE_SYSTEM_NAME Windows)

find_program(CMAKE_C_COMPILER NAMES ${ZAV_MINGW_PREFIX}-gcc-posix ${ZAV_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZAV_MINGW_PREFIX}-g++-posix ${ZAV_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZAV_MINGW_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${ZAV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# IEEE double arithmetic on SSE2, never the x87 stack, so that every platform
# produces the same PCM.
#
# GCC assumes a 32-byte aligned stack when it spills AVX registers, but on
# Windows it cannot align its frames beyond the 16 bytes the ABI guarantees
# (GCC bug 54412); an aligned move to such a spill slot then faults. The
# assembler option (binutils 2.38 and later) turns every aligned vector move
# into its unaligned form, which costs nothing on aligned data: those the
# compiler writes and those in inline assembly, whether or not the compiler
# avoids them itself (Debian's GCC 12 for mingw-w64 already writes unaligned
# moves only).
set(ZAV_MINGW_FLAGS "-msse2 -mfpmath=sse -Wa,-muse-unaligned-vector-move ${ZAV_MINGW_TARGET_FLAGS}")
set(CMAKE_C_FLAGS_INIT "${ZAV_MINGW_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ZAV_MINGW_FLAGS}")
# No runtime DLLs to ship: libgcc, libstdc++ and winpthread are linked in.
# Without a link time stamp in the PE header two builds of one commit are
# byte for byte the same.
set(ZAV_MINGW_LINK_FLAGS "-static -Wl,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ZAV_MINGW_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ZAV_MINGW_LINK_FLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ZAV_MINGW_LINK_FLAGS}")

# Tests run under Debian's Wine: the 64-bit loader for the 64-bit build, in
# a Wine prefix of the architecture ZAV_WINEARCH names.
if(ZAV_WINEARCH STREQUAL win64)
    find_program(ZAV_WINE NAMES wine64 PATHS /usr/lib/wine)
endif()
find_program(ZAV_WINE NAMES wine)
if(ZAV_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZAV_WINE})
endif()
