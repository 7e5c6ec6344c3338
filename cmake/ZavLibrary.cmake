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
    audio/interface/pass_on.cpp
    audio/interface/position_functions.cpp
    audio/interface/positions.cpp
    audio/interface/settings.cpp
    audio/interface/stream_info.cpp
    audio/interface/stream_selection.cpp
    audio/interface/user_callback.cpp
    audio/interface/version.cpp
    audio/decoder/bit_reader.cpp
    audio/decoder/decoder_tables.cpp
    audio/decoder/frame_driver.cpp
    audio/decoder/frame_header.cpp
    audio/decoder/input_buffer.cpp
    audio/decoder/layer1.cpp
    audio/decoder/layer2.cpp
    audio/decoder/layer2_tables.cpp
    audio/decoder/synthesis_window.cpp
    audio/layer3/band_tables.cpp
    audio/layer3/huffman_build.cpp
    audio/layer3/huffman_codebooks.cpp
    audio/layer3/huffman_decode.cpp
    audio/layer3/hybrid_filterbank.cpp
    audio/layer3/imdct.cpp
    audio/layer3/layer3_frame.cpp
    audio/layer3/layer3_tables.cpp
    audio/layer3/main_data.cpp
    audio/layer3/requantize.cpp
    audio/layer3/scale_factors.cpp
    audio/layer3/side_info.cpp
    audio/layer3/stereo.cpp)
# The synthesis back ends behind audio/decoder/synthesis.h: floating point in
# zavgen, 16-bit fixed point in zavopt.
set(ZAV_FLOAT_SYNTHESIS_SOURCES
    audio/decoder/subband_dct32.cpp
    audio/decoder/synthesis_float.cpp)
set(ZAV_FIXED_SYNTHESIS_SOURCES
    audio/decoder/synthesis_fixed.cpp
    audio/decoder/synthesis_fixed_handover.cpp
    audio/decoder/synthesis_fixed_scalar.cpp
    audio/decoder/synthesis_fixed_sse2.cpp
    audio/decoder/synthesis_fixed_tables.cpp)
list(TRANSFORM ZAV_COMMON_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
list(TRANSFORM ZAV_FLOAT_SYNTHESIS_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
list(TRANSFORM ZAV_FIXED_SYNTHESIS_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
set(ZAV_GEN_SOURCES ${ZAV_COMMON_SOURCES} ${ZAV_FLOAT_SYNTHESIS_SOURCES})
set(ZAV_OPT_SOURCES ${ZAV_COMMON_SOURCES} ${ZAV_FIXED_SYNTHESIS_SOURCES})

function(zav_add_library_build name variant fixed sources)
    add_library(${name}_core STATIC ${sources})
    target_include_directories(${name}_core PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_definitions(${name}_core PUBLIC ZAV_FIXED_POINT=${fixed}
        PRIVATE ZAV_BUILDING_LIBRARY ZAV_BUILD_VARIANT="${variant}")
    set_target_properties(${name}_core PROPERTIES POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(NOT WIN32)
        find_package(Threads REQUIRED)
        target_link_libraries(${name}_core PUBLIC Threads::Threads)
    endif()

    if(WIN32)
        add_library(${name} SHARED ${CMAKE_SOURCE_DIR}/audio/interface/library_entry.cpp
            ${CMAKE_SOURCE_DIR}/audio/interface/zav.def)
        set_target_properties(${name} PROPERTIES PREFIX "")
        # The DLL exports the plain names; the import library keeps the
        # stdcall-decorated ones that callers of zav.h reference.
        target_link_options(${name} PRIVATE -Wl,--kill-at)
        # The linker's own import library would carry the plain names too;
        # dlltool writes one that maps the decorated symbols to them.
        find_program(ZAV_DLLTOOL NAMES ${ZAV_MINGW_PREFIX}-dlltool dlltool REQUIRED)
        add_custom_command(TARGET ${name} POST_BUILD
            COMMAND ${ZAV_DLLTOOL} --kill-at -d ${CMAKE_SOURCE_DIR}/audio/interface/zav.def
                -D $<TARGET_FILE_NAME:${name}> -l $<TARGET_LINKER_FILE:${name}>
            VERBATIM)
    else()
        add_library(${name} SHARED ${CMAKE_SOURCE_DIR}/audio/interface/library_entry.cpp)
        target_link_options(${name} PRIVATE ${ZAV_SHARED_NO_UNDEFINED}
            -Wl,--version-script=${CMAKE_SOURCE_DIR}/audio/interface/zav.map)
        set_target_properties(${name} PROPERTIES LINK_DEPENDS
            ${CMAKE_SOURCE_DIR}/audio/interface/zav.map)
    endif()
    target_compile_definitions(${name} PRIVATE ZAV_BUILDING_LIBRARY)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden)
    # Every object of the core goes into the shared library.
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_core>")
endfunction()

zav_add_library_build(zavgen GN 0 "${ZAV_GEN_SOURCES}")
zav_add_library_build(zavopt OP 1 "${ZAV_OPT_SOURCES}")
