# grvx3_export_headers(TARGET HEADER [AS NAME]...): the headers of TARGET that its users may
# include, and no others. Each header (a path from the calling folder) gets a one-line stand-in
# below the build folder, at the path by which it is included: its path below src
# ("host/SettingsStore.h"), or NAME where "AS NAME" follows it. A back end exports its own
# platform's header under the one name every caller includes ("posix/NativeHost.h AS
# host/NativeHost.h"), as only one back end is built. That folder is TARGET's include folder,
# passed on to its users. A target that links neither TARGET nor a library that passes TARGET on
# finds none of its headers, so an include across the layers fails to compile.
function(grvx3_export_headers target)
    set(root ${CMAKE_BINARY_DIR}/exports/${target})
    set(words ${ARGN})
    set(kept)
    while(words)
        list(POP_FRONT words header)
        if(header STREQUAL "AS")
            message(FATAL_ERROR "grvx3_export_headers(${target}): AS without a header before it")
        endif()
        get_filename_component(source ${header} ABSOLUTE)
        set(next "")
        if(words)
            list(GET words 0 next)
        endif()
        if(next STREQUAL "AS")
            set(name "")
            list(POP_FRONT words next name)
            if("${name}" STREQUAL "" OR "${name}" STREQUAL "AS")
                message(FATAL_ERROR "grvx3_export_headers(${target}): ${header} AS names nothing")
            endif()
        else()
            file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/src ${source})
            if(name MATCHES "^\\.\\./")
                message(FATAL_ERROR
                    "grvx3_export_headers(${target}): ${header} lies outside src; name it with AS")
            endif()
        endif()
        if(${root}/${name} IN_LIST kept)
            message(FATAL_ERROR "grvx3_export_headers(${target}): two headers are named ${name}")
        endif()
        # Written only when its text changes, so that a new configure rebuilds nothing.
        file(CONFIGURE OUTPUT ${root}/${name} CONTENT "#pragma once\n#include \"${source}\"\n")
        list(APPEND kept ${root}/${name})
    endwhile()
    # A header taken off the list, or exported under another name now, loses its stand-in.
    file(GLOB_RECURSE existing LIST_DIRECTORIES false ${root}/*)
    foreach(standIn IN LISTS existing)
        if(NOT standIn IN_LIST kept)
            file(REMOVE ${standIn})
        endif()
    endforeach()

    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    elseif(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
