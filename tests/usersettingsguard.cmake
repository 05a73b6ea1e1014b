# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
# Records (MODE=record) or compares (MODE=check) the settings folder of the
# user who runs the tests, so that the run fails when any suite read its way
# into it and changed, made or removed a file there. STATE is the record.
if(DEFINED ENV{XDG_CONFIG_HOME} AND NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
    set(config "$ENV{XDG_CONFIG_HOME}")
else()
    set(config "$ENV{HOME}/.config")
endif()
set(folder "${config}/Tessaryn")

set(listing "${folder}\n")
file(GLOB entries LIST_DIRECTORIES false "${folder}/*" "${folder}/.*")
list(SORT entries)
foreach(entry IN LISTS entries)
    file(SHA256 "${entry}" sum)
    file(TIMESTAMP "${entry}" modified "%Y-%m-%dT%H:%M:%S" UTC)
    get_filename_component(name "${entry}" NAME)
    string(APPEND listing "${name} ${modified} ${sum}\n")
endforeach()

if(MODE STREQUAL "record")
    file(WRITE "${STATE}" "${listing}")
elseif(MODE STREQUAL "check")
    if(NOT EXISTS "${STATE}")
        message(FATAL_ERROR "no record of the user's settings folder: ${STATE}")
    endif()
    file(READ "${STATE}" before)
    if(NOT before STREQUAL listing)
        message(FATAL_ERROR "a test changed the user's settings in ${folder}\nbefore:\n${before}after:\n${listing}")
    endif()
    message(STATUS "the user's settings in ${folder} are as they were")
else()
    message(FATAL_ERROR "MODE must be record or check")
endif()
