# SPDX-License-Identifier: BSD-2-Clause
# The two library builds, zavgen (floating-point synthesis) and zavopt
# (16-bit fixed-point synthesis), from one set of sources. Each build has a
# static core that the tests link and the shared library that hosts load.

# Sources of both builds, folder by folder.
set(ZAV_COMMON_SOURCES
    audio/interface/aligned_alloc.cpp
    audio/interface/audio_frames.cpp
    audio/interface/frame_conversion.cpp
    audio/interface/handle.cpp
    audio/interface/lifecycle.cpp
    audio/interface/next_frame.cpp
    audio/interface/notification.cpp
    audio/interface/position_functions.cpp
    audio/interface/positions.cpp
    audio/interface/settings.cpp
    audio/interface/stream_info.cpp
    audio/interface/stream_registry.cpp
    audio/interface/stream_selection.cpp
    audio/interface/user_callback.cpp
    audio/interface/version.cpp
    audio/cpu/cpu_level.cpp
    audio/decoder/bit_reader.cpp
    audio/decoder/decoder.cpp
    audio/decoder/decoder_tables.cpp
    audio/decoder/frame_driver.cpp
    audio/decoder/frame_header.cpp
    audio/decoder/init_tables.cpp
    audio/decoder/input_buffer.cpp
    audio/decoder/layer1.cpp
    audio/decoder/layer2.cpp
    audio/decoder/layer2_tables.cpp
    audio/layer3/band_tables.cpp
    audio/layer3/huffman_build.cpp
    audio/layer3/huffman_codebooks.cpp
    audio/layer3/huffman_decode.cpp
    audio/layer3/hybrid_filterbank.cpp
    audio/layer3/imdct.cpp
    audio/layer3/layer3_frame.cpp
    audio/layer3/layer3_kernels.cpp
    audio/layer3/layer3_tables.cpp
    audio/layer3/main_data.cpp
    audio/layer3/requantize.cpp
    audio/layer3/scale_factors.cpp
    audio/layer3/side_info.cpp
    audio/layer3/stereo.cpp)
# The synthesis, audio/decoder/synthesis/, the one folder where the builds
# differ: the hand-over behind its synthesis.h and the window coefficients
# in both, then floating point in zavgen, 16-bit fixed point in zavopt.
set(ZAV_FLOAT_SYNTHESIS_SOURCES
    audio/decoder/synthesis/synthesis_window.cpp
    audio/decoder/synthesis/subband_dct32.cpp
    audio/decoder/synthesis/synthesis_float.cpp
    audio/decoder/synthesis/synthesis_float_window.cpp)
set(ZAV_FIXED_SYNTHESIS_SOURCES
    audio/decoder/synthesis/synthesis_window.cpp
    audio/decoder/synthesis/synthesis_fixed.cpp
    audio/decoder/synthesis/synthesis_fixed_full_width.cpp
    audio/decoder/synthesis/synthesis_fixed_handover.cpp
    audio/decoder/synthesis/synthesis_fixed_scalar.cpp
    audio/decoder/synthesis/synthesis_fixed_tables.cpp)

# Kernels written for one x86 processor level, each file compiled for its
# level; the kernel tables choose among them at run time (audio/cpu). Such a
# file includes nothing but the intrinsics, <cstdint> and its family's
# header of plain declarations, and keeps every helper static or in an
# unnamed namespace: an inline function compiled for AVX2 must never stand
# in for the baseline copy of the same function elsewhere in the library.
# No -mfma: the arithmetic stays the C reference's, product by product.
set(ZAV_X86_KERNELS OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    set(ZAV_X86_KERNELS ON)
endif()
set(ZAV_KERNEL_FLAGS_sse2 "")
# The SSE2 float kernels pass GCC's generic 4 x double vectors (wider than the
# level's registers) between helpers of their unnamed namespace; GCC notes that
# such parameters once had another calling convention, which matters only
# across libraries.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(ZAV_KERNEL_FLAGS_sse2 -Wno-psabi)
endif()
set(ZAV_KERNEL_FLAGS_avx2 -mavx2 -mbmi -mbmi2)
set(ZAV_KERNEL_FLAGS_avx512 -mavx512f -mavx512bw -mavx512dq -mavx512vl -mbmi -mbmi2)
# zav_kernels(LIST LEVEL FILE...): on x86, adds the files to LIST, compiled
# for LEVEL (sse2, avx2 or avx512).
function(zav_kernels list level)
    if(NOT ZAV_X86_KERNELS)
        return()
    endif()
    foreach(file ${ARGN})
        set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} PROPERTIES
            COMPILE_OPTIONS "${ZAV_KERNEL_FLAGS_${level}}")
    endforeach()
    set(${list} ${${list}} ${ARGN} PARENT_SCOPE)
endfunction()

zav_kernels(ZAV_FLOAT_SYNTHESIS_SOURCES sse2 audio/decoder/synthesis/synthesis_float_sse2.cpp)
zav_kernels(ZAV_FLOAT_SYNTHESIS_SOURCES avx2 audio/decoder/synthesis/synthesis_float_avx2.cpp)
zav_kernels(ZAV_FLOAT_SYNTHESIS_SOURCES avx512 audio/decoder/synthesis/synthesis_float_avx512.cpp)
zav_kernels(ZAV_FIXED_SYNTHESIS_SOURCES sse2 audio/decoder/synthesis/synthesis_fixed_sse2.cpp)
zav_kernels(ZAV_FIXED_SYNTHESIS_SOURCES avx2 audio/decoder/synthesis/synthesis_fixed_avx2.cpp)
zav_kernels(ZAV_FIXED_SYNTHESIS_SOURCES avx512 audio/decoder/synthesis/synthesis_fixed_avx512.cpp)
zav_kernels(ZAV_COMMON_SOURCES sse2 audio/layer3/layer3_kernels_sse2.cpp)
zav_kernels(ZAV_COMMON_SOURCES avx2 audio/layer3/layer3_kernels_avx2.cpp)
zav_kernels(ZAV_COMMON_SOURCES avx512 audio/layer3/layer3_kernels_avx512.cpp)

list(TRANSFORM ZAV_COMMON_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
list(TRANSFORM ZAV_FLOAT_SYNTHESIS_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
list(TRANSFORM ZAV_FIXED_SYNTHESIS_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
set(ZAV_GEN_SOURCES ${ZAV_COMMON_SOURCES} ${ZAV_FLOAT_SYNTHESIS_SOURCES})
set(ZAV_OPT_SOURCES ${ZAV_COMMON_SOURCES} ${ZAV_FIXED_SYNTHESIS_SOURCES})

# The build date of the version record: from SOURCE_DATE_EPOCH when it is set,
# so that two builds of one commit are the same byte for byte, else the
# compiler's __DATE__. Both read "Oct  4 2001", the day padded with a space.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP zav_date "%b %d %Y" UTC)
    string(REGEX REPLACE "^(...) 0" "\\1  " zav_date "${zav_date}")
    set(ZAV_BUILD_DATE_DEFINITION "\"${zav_date}\"")
else()
    set(ZAV_BUILD_DATE_DEFINITION "__DATE__")
endif()
set(ZAV_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${ZAV_GENERATED_DIR}/zav_build_date.h
    CONTENT "#define ZAV_BUILD_DATE @ZAV_BUILD_DATE_DEFINITION@\n" @ONLY)

# The export tables of the DLLs and shared objects, from the function list.
include(${PROJECT_SOURCE_DIR}/cmake/ZavExports.cmake)

function(zav_add_library_build name variant fixed sources)
    add_library(${name}_core STATIC ${sources})
    target_include_directories(${name}_core PUBLIC ${PROJECT_SOURCE_DIR}
        PRIVATE ${ZAV_GENERATED_DIR})
    target_compile_definitions(${name}_core PUBLIC ZAV_FIXED_POINT=${fixed}
        PRIVATE ZAV_BUILDING_LIBRARY ZAV_BUILD_VARIANT="${variant}")
    if(ZAV_X86_KERNELS)
        target_compile_definitions(${name}_core PUBLIC ZAV_X86_KERNELS=1)
    endif()
    set_target_properties(${name}_core PROPERTIES POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(NOT WIN32)
        find_package(Threads REQUIRED)
        target_link_libraries(${name}_core PUBLIC Threads::Threads)
    endif()

    set(entry ${PROJECT_SOURCE_DIR}/audio/interface/library_entry.cpp)
    if(WIN32)
        add_library(${name} SHARED ${entry} ${ZAV_EXPORTS_DEF})
        set_target_properties(${name} PROPERTIES PREFIX ""
            ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
        # The DLL exports the plain names; on 32-bit Windows the import
        # library keeps the stdcall-decorated ones that callers of zav.h
        # reference.
        target_link_options(${name} PRIVATE -Wl,--kill-at)
        # The linker's own import library would carry the plain names too;
        # dlltool writes one that maps the decorated symbols to them
        # (lib<name>.dll.a, for MinGW). It names the library's members and
        # internal symbols after the output path as given: given without its
        # folder, two builds in different folders write the same bytes.
        find_program(ZAV_DLLTOOL NAMES ${ZAV_MINGW_PREFIX}-dlltool dlltool REQUIRED)
        add_custom_command(TARGET ${name} POST_BUILD
            COMMAND ${ZAV_DLLTOOL} --kill-at -d ${ZAV_EXPORTS_DEF}
                -D $<TARGET_FILE_NAME:${name}> -l $<TARGET_LINKER_FILE_NAME:${name}>
            WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:${name}>
            VERBATIM)
        # The import library for MSVC (<name>.lib) comes from LLVM's dlltool,
        # in the short import format that MSVC's lib.exe writes. The GNU
        # format holds code that is not marked safe for SEH, and 32-bit MSVC
        # links with /SAFESEH, their default, refuse it.
        find_program(ZAV_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
        if(CMAKE_SIZEOF_VOID_P EQUAL 8)
            set(machine i386:x86-64)
        else()
            set(machine i386)
        endif()
        add_custom_command(TARGET ${name} POST_BUILD
            COMMAND ${ZAV_LLVM_DLLTOOL} -m ${machine} --kill-at -d ${ZAV_EXPORTS_DEF}
                -D $<TARGET_FILE_NAME:${name}> -l ${name}.lib
            WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:${name}>
            VERBATIM)
    else()
        add_library(${name} SHARED ${entry})
        # The SONAME carries the ABI version (libzavgen.so.1, as does the
        # version node ZAV_1 of the version script), the file name the release
        # (libzavgen.so.1.75).
        set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION}
            SOVERSION ${ZAV_ABI_VERSION})
        target_link_options(${name} PRIVATE ${ZAV_SHARED_NO_UNDEFINED}
            -Wl,--version-script=${ZAV_EXPORTS_MAP})
        set_target_properties(${name} PROPERTIES LINK_DEPENDS ${ZAV_EXPORTS_MAP})
    endif()
    target_compile_definitions(${name} PRIVATE ZAV_BUILDING_LIBRARY)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden)
    # Hosts include <zav/zav.h>, in the build tree as once installed.
    target_include_directories(${name} INTERFACE
        $<BUILD_INTERFACE:${ZAV_GENERATED_DIR}/include>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    # Every object of the core goes into the shared library.
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_core>")
endfunction()

foreach(header zav.h zav_functions.h)
    configure_file(${PROJECT_SOURCE_DIR}/audio/interface/${header}
        ${ZAV_GENERATED_DIR}/include/zav/${header} COPYONLY)
endforeach()

zav_add_library_build(zavgen GN 0 "${ZAV_GEN_SOURCES}")
zav_add_library_build(zavopt OP 1 "${ZAV_OPT_SOURCES}")
add_library(zav::zavgen ALIAS zavgen)
add_library(zav::zavopt ALIAS zavopt)
