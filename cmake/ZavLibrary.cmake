# SPDX-License-Identifier: BSD-2-Clause
# The two library builds, zavgen (floating-point synthesis) and zavopt
# (16-bit fixed-point synthesis), from one set of sources. Each build has a
# static core that the tests link and the shared library that hosts load.

file(GLOB ZAV_COMMON_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/audio/interface/*.cpp
    ${CMAKE_SOURCE_DIR}/audio/decoder/*.cpp
    ${CMAKE_SOURCE_DIR}/audio/layer3/*.cpp)
# Files of one synthesis only: *_float.cpp in zavgen, *_fixed*.cpp in zavopt.
set(ZAV_GEN_SOURCES ${ZAV_COMMON_SOURCES})
list(FILTER ZAV_GEN_SOURCES EXCLUDE REGEX "_fixed[a-z0-9_]*\\.cpp$")
set(ZAV_OPT_SOURCES ${ZAV_COMMON_SOURCES})
list(FILTER ZAV_OPT_SOURCES EXCLUDE REGEX "_float\\.cpp$")
foreach(list_name ZAV_GEN_SOURCES ZAV_OPT_SOURCES)
    list(FILTER ${list_name} EXCLUDE REGEX "library_entry\\.cpp$")
endforeach()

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
        target_link_options(${name} PRIVATE -Wl,--no-undefined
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
