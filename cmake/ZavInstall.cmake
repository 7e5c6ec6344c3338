# SPDX-License-Identifier: BSD-2-Clause
# What `cmake --install` puts where (GNUInstallDirs), in the components that
# the packages are made of:
#   runtime       the two shared libraries, README and LICENSE
#   development   zav.h and zav_functions.h, the link files, pkg-config files, the CMake package
#   zavdecode     the command-line host and its manual page
#   configurator  VelmConfig (Windows)
#   samples       the sample filters (Windows), only when asked for by name
# Test-only libraries are not installed.
include(CMakePackageConfigHelpers)

set(ZAV_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zav)
# On Windows the documents sit at the top of the installation, beside bin/.
if(WIN32)
    set(ZAV_DOC_DIR .)
else()
    set(ZAV_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS zavgen zavopt EXPORT zavTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
        NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
if(WIN32)
    # The import libraries for MSVC, written beside the MinGW ones.
    install(FILES $<TARGET_LINKER_FILE_DIR:zavgen>/zavgen.lib
        $<TARGET_LINKER_FILE_DIR:zavopt>/zavopt.lib
        DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/audio/interface/zav.h
    ${PROJECT_SOURCE_DIR}/audio/interface/zav_functions.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zav COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${ZAV_DOC_DIR} COMPONENT runtime)

# CMake package: find_package(zav 1.75 CONFIG) gives zav::zavgen and
# zav::zavopt. Its paths are relative to its own place, so an installed tree
# can be moved.
install(EXPORT zavTargets NAMESPACE zav:: DESTINATION ${ZAV_CMAKE_PACKAGE_DIR}
    COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zavConfig.cmake.in
    ${ZAV_GENERATED_DIR}/zavConfig.cmake INSTALL_DESTINATION ${ZAV_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${ZAV_GENERATED_DIR}/zavConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${ZAV_GENERATED_DIR}/zavConfig.cmake ${ZAV_GENERATED_DIR}/zavConfigVersion.cmake
    DESTINATION ${ZAV_CMAKE_PACKAGE_DIR} COMPONENT development)

# pkg-config files zavgen.pc and zavopt.pc. The prefix is the one installed
# to, known only at install time (cmake --install --prefix, CPack's staging):
# the files are written in two steps, the prefix last.
set(ZAV_PC_PREFIX "@ZAV_PC_PREFIX@")
foreach(ZAV_PC_LIBRARY zavgen zavopt)
    if(ZAV_PC_LIBRARY STREQUAL zavgen)
        set(ZAV_PC_SYNTHESIS "floating-point synthesis")
    else()
        set(ZAV_PC_SYNTHESIS "16-bit fixed-point SIMD synthesis")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/zav.pc.in
        ${ZAV_GENERATED_DIR}/pkgconfig/${ZAV_PC_LIBRARY}.pc.in @ONLY)
endforeach()
install(CODE "
    set(ZAV_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    foreach(library zavgen zavopt)
        configure_file(${ZAV_GENERATED_DIR}/pkgconfig/\${library}.pc.in
            ${ZAV_GENERATED_DIR}/pkgconfig/installed/\${library}.pc @ONLY)
    endforeach()" COMPONENT development)
install(FILES ${ZAV_GENERATED_DIR}/pkgconfig/installed/zavgen.pc
    ${ZAV_GENERATED_DIR}/pkgconfig/installed/zavopt.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

set(ZAV_MANUAL_PAGE ${PROJECT_SOURCE_DIR}/doc/zavdecode.1)
if(ZAV_DEBIAN_PACKAGES)
    # Debian keeps manual pages compressed.
    add_custom_command(OUTPUT ${ZAV_GENERATED_DIR}/zavdecode.1.gz
        COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${ZAV_MANUAL_PAGE}
            ${ZAV_GENERATED_DIR}/zavdecode.1.gz
        DEPENDS ${ZAV_MANUAL_PAGE} VERBATIM)
    add_custom_target(zav_manual_page ALL DEPENDS ${ZAV_GENERATED_DIR}/zavdecode.1.gz)
    set(ZAV_MANUAL_PAGE ${ZAV_GENERATED_DIR}/zavdecode.1.gz)
endif()

if(TARGET zavdecode)
    install(TARGETS zavdecode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zavdecode)
    if(NOT WIN32)
        # zavdecode loads the library; once installed it finds it in the
        # library directory, wherever that lies relative to bin/.
        file(RELATIVE_PATH zav_library_dir ${CMAKE_INSTALL_FULL_BINDIR}
            ${CMAKE_INSTALL_FULL_LIBDIR})
        target_compile_definitions(zav_host PRIVATE
            ZAV_INSTALLED_LIBRARY_DIR="${zav_library_dir}")
        install(FILES ${ZAV_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT zavdecode)
    endif()
endif()
if(TARGET VelmConfig)
    install(TARGETS VelmConfig RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT configurator)
endif()
# The decoder filter beside the library builds it loads from its own folder.
if(TARGET VelmMpegAudio)
    install(TARGETS VelmMpegAudio LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT filters)
endif()
if(TARGET velm_sample_filters)
    install(TARGETS velm_sample_filters LIBRARY DESTINATION samples
        COMPONENT samples EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_SOURCE_DIR}/examples/sample_filters/README.md
        DESTINATION samples COMPONENT samples EXCLUDE_FROM_ALL)
endif()
