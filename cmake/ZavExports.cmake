# SPDX-License-Identifier: BSD-2-Clause
# The library's export tables, made from the one list of its functions,
# audio/interface/zav_functions.h, whose entries begin
#   ZAV_FUNCTION(name, (parameters), bytes, ...
# at the start of a line:
#   ZAV_EXPORTS_DEF   (Windows) the DLLs' module-definition file: each name
#                     with its stdcall argument bytes on 32-bit Windows,
#                     plain on 64-bit;
#   ZAV_EXPORTS_MAP   (elsewhere) the shared objects' version script, every
#                     name in the node ZAV_<ABI version>;
#   ZAV_EXPORTS_LIST  the names, one a line, that the export tests compare
#                     the libraries with.
# The library checks each entry's bytes against its parameters when it is
# compiled (function_rules.h).
set(zav_function_list ${PROJECT_SOURCE_DIR}/audio/interface/zav_functions.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zav_function_list})
file(READ ${zav_function_list} zav_functions)

set(zav_space "[ \t\r\n]*")
string(REGEX MATCHALL "\nZAV_FUNCTION\\(zav[A-Za-z0-9_]+,${zav_space}\\([^)]*\\),${zav_space}[0-9]+,"
    zav_entries "${zav_functions}")
string(REGEX MATCHALL "\nZAV_FUNCTION\\(" zav_entry_starts "${zav_functions}")
list(LENGTH zav_entries zav_entry_count)
list(LENGTH zav_entry_starts zav_entry_start_count)
if(NOT zav_entry_count EQUAL zav_entry_start_count OR zav_entry_count EQUAL 0)
    message(FATAL_ERROR "${zav_function_list}: ${zav_entry_start_count} entries, of which "
        "${zav_entry_count} begin as ZAV_FUNCTION(name, (parameters), bytes, ...")
endif()

# Built as text, line by line: a CMake list would take the version script's
# semicolons for separators.
set(ZAV_DEF_EXPORTS "")
set(ZAV_MAP_EXPORTS "")
set(zav_names "")
foreach(entry IN LISTS zav_entries)
    string(REGEX REPLACE "^\nZAV_FUNCTION\\(([A-Za-z0-9_]+),.*$" "\\1" name "${entry}")
    string(REGEX REPLACE "^.*,${zav_space}([0-9]+),$" "\\1" bytes "${entry}")
    if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
        string(APPEND ZAV_DEF_EXPORTS "    ${name}@${bytes}\n")
    else()
        string(APPEND ZAV_DEF_EXPORTS "    ${name}\n")
    endif()
    string(APPEND ZAV_MAP_EXPORTS "    ${name};\n")
    string(APPEND zav_names "${name}\n")
endforeach()
# The templates hold each table on lines of its own.
string(REGEX REPLACE "\n$" "" ZAV_DEF_EXPORTS "${ZAV_DEF_EXPORTS}")
string(REGEX REPLACE "\n$" "" ZAV_MAP_EXPORTS "${ZAV_MAP_EXPORTS}")

set(ZAV_EXPORTS_LIST ${ZAV_GENERATED_DIR}/exported_functions.txt)
file(CONFIGURE OUTPUT ${ZAV_EXPORTS_LIST} CONTENT "${zav_names}" @ONLY)
if(WIN32)
    set(ZAV_EXPORTS_DEF ${ZAV_GENERATED_DIR}/zav.def)
    configure_file(${PROJECT_SOURCE_DIR}/audio/interface/zav.def.in ${ZAV_EXPORTS_DEF} @ONLY)
else()
    set(ZAV_EXPORTS_MAP ${ZAV_GENERATED_DIR}/zav.map)
    configure_file(${PROJECT_SOURCE_DIR}/audio/interface/zav.map.in ${ZAV_EXPORTS_MAP} @ONLY)
endif()
