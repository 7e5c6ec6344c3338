# SPDX-License-Identifier: BSD-2-Clause
# Last step of `cpack -G DEB` (CPACK_POST_BUILD_SCRIPTS): each package is
# unpacked and built again with dpkg-deb, for two reasons.
# - CPack (3.25) makes libraries call ldconfig from postinst and postrm;
#   Debian wants the ldconfig trigger instead. Scripts that do nothing but
#   that call are replaced by the trigger.
# - CPack stamps every file and archive member with the time it ran. Here
#   they all take SOURCE_DATE_EPOCH (from the environment, else the one the
#   build was configured with), so that one commit gives the same packages.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
    set(epoch "${CPACK_ZAV_SOURCE_DATE_EPOCH}")
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    set(tree ${package}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)

    set(ldconfig_only FALSE)
    foreach(script postinst postrm)
        if(EXISTS ${tree}/DEBIAN/${script})
            file(READ ${tree}/DEBIAN/${script} text)
            string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
            if(text MATCHES "^#!/bin/sh set -e if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then ldconfig fi ?$")
                file(REMOVE ${tree}/DEBIAN/${script})
                set(ldconfig_only TRUE)
            endif()
        endif()
    endforeach()
    if(ldconfig_only)
        file(WRITE ${tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
    endif()

    set(environment "")
    if(NOT epoch STREQUAL "")
        execute_process(COMMAND find ${tree} -exec touch -h -d @${epoch} {} +
            COMMAND_ERROR_IS_FATAL ANY)
        set(environment SOURCE_DATE_EPOCH=${epoch})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
            dpkg-deb --root-owner-group --build ${tree} ${package}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
