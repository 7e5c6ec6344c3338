# SPDX-License-Identifier: BSD-2-Clause
# Debian packages made by CPack from the install components:
#   libzav1      runtime       the two shared libraries
#   libzav-dev   development   header, link files, pkg-config, CMake package
#   zavdecode    zavdecode     the command-line host
# Configure with -DZAV_DEBIAN_PACKAGES=ON -DCMAKE_INSTALL_PREFIX=/usr (so that
# GNUInstallDirs picks the multiarch library directory), build, then run
# cpack -G DEB; scripts/package-debian.sh does all of it.
if(NOT ZAV_DEBIAN_PACKAGES)
    return()
endif()
if(WIN32)
    message(FATAL_ERROR "ZAV_DEBIAN_PACKAGES is for native Linux builds")
endif()
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(WARNING "Debian packages install to /usr, but CMAKE_INSTALL_PREFIX is "
        "${CMAKE_INSTALL_PREFIX}: the library directory and the pkg-config files follow it")
endif()

set(ZAV_DEBIAN_MAINTAINER "zav developers <zav@example.org>" CACHE STRING
    "Maintainer field of the Debian packages")
set(ZAV_RUNTIME_PACKAGE libzav${ZAV_ABI_VERSION})
set(zav_debian_components runtime development zavdecode)
set(zav_package_runtime ${ZAV_RUNTIME_PACKAGE})
set(zav_package_development libzav-dev)
set(zav_package_zavdecode zavdecode)

# Every package carries its copyright file and changelog, dated from
# SOURCE_DATE_EPOCH when it is set so that two builds give the same packages.
string(TIMESTAMP ZAV_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE zav_license)
# The license text below the copyright line, indented as the format wants,
# with "." for empty lines.
string(REGEX REPLACE "^.*All rights reserved\\.\n\n" "" zav_license "${zav_license}")
string(REGEX REPLACE "\n+$" "" zav_license "${zav_license}")
string(REGEX REPLACE "\n\n" "\n.\n" zav_license "${zav_license}")
string(REGEX REPLACE "\n" "\n " ZAV_DEBIAN_LICENSE " ${zav_license}")
set(zav_debian_dir ${ZAV_GENERATED_DIR}/debian)
# The templates' first line, their license, is not part of the files: neither
# format has comments.
foreach(file copyright changelog)
    set(template ${PROJECT_SOURCE_DIR}/cmake/debian/${file}.in)
    file(READ ${template} text)
    string(REGEX REPLACE "^# SPDX-License-Identifier:[^\n]*\n" "" text "${text}")
    file(CONFIGURE OUTPUT ${zav_debian_dir}/${file} CONTENT "${text}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
endforeach()
add_custom_command(OUTPUT ${zav_debian_dir}/changelog.gz
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${zav_debian_dir}/changelog
        ${zav_debian_dir}/changelog.gz
    DEPENDS ${zav_debian_dir}/changelog VERBATIM)
add_custom_target(zav_debian_changelog ALL DEPENDS ${zav_debian_dir}/changelog.gz)
foreach(component ${zav_debian_components})
    install(FILES ${zav_debian_dir}/copyright ${zav_debian_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${zav_package_${component}}
        COMPONENT ${component})
endforeach()
# One package holds both library builds, so its name follows neither SONAME.
file(WRITE ${zav_debian_dir}/lintian-overrides
    "${ZAV_RUNTIME_PACKAGE}: package-name-doesnt-match-sonames "
    "libzavgen${ZAV_ABI_VERSION} libzavopt${ZAV_ABI_VERSION}\n")
install(FILES ${zav_debian_dir}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${ZAV_RUNTIME_PACKAGE}
    COMPONENT runtime)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zav)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZAV_DEBIAN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${zav_debian_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZAV_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file for the package that holds shared objects (libzav1): programs
# built against this version need at least it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${ZAV_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "MPEG audio decoding library
zav decodes MPEG-1 and MPEG-2 lower-sampling-frequency audio, Layers I, II
and III, to interleaved 16-bit PCM through a plain C interface: the host
supplies the bytes through a table of callbacks and receives one block of
PCM per frame.

This package holds the two builds of the library: libzavgen, with
floating-point synthesis, and libzavopt, with 16-bit fixed-point SIMD
synthesis.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzav-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${ZAV_RUNTIME_PACKAGE} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "MPEG audio decoding library - development files
zav decodes MPEG-1 and MPEG-2 lower-sampling-frequency audio, Layers I, II
and III, to interleaved 16-bit PCM through a plain C interface.

This package holds the headers <zav/zav.h> and <zav/zav_functions.h>, the
link files, the pkg-config files zavgen and zavopt and the CMake package zav
(imported targets zav::zavgen and zav::zavopt).")

set(CPACK_DEBIAN_ZAVDECODE_PACKAGE_NAME zavdecode)
set(CPACK_DEBIAN_ZAVDECODE_PACKAGE_SECTION sound)
# The program loads the library at run time, so no linker dependency names it.
set(CPACK_DEBIAN_ZAVDECODE_PACKAGE_DEPENDS "${ZAV_RUNTIME_PACKAGE} (>= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_ZAVDECODE_DESCRIPTION "MPEG audio decoder for the command line
zavdecode decodes MPEG audio files (Layers I, II and III) and the audio of
MPEG-1 system and MPEG-2 program streams to WAV or raw PCM with the zav
library, trimming encoder delay and padding. It also describes streams,
as text or JSON, and seeks by time.")

# The ldconfig trigger and reproducible time stamps (cmake/debian).
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/finish-packages.cmake)
set(CPACK_ZAV_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")

include(CPack)
