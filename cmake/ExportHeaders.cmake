# grvx3_export_headers(TARGET HEADER...): the headers of TARGET that its users may include, and no
# others. Each header (a path from the calling folder) gets a one-line stand-in below the build
# folder, at the path by which it is included ("host/SettingsStore.h"); that folder is TARGET's
# include folder, passed on to its users. A target that links neither TARGET nor a library that
# passes TARGET on finds none of its headers, so an include across the layers fails to compile.
function(grvx3_export_headers target)
    set(root ${CMAKE_BINARY_DIR}/exports/${target})
    set(kept)
    foreach(header IN LISTS ARGN)
        get_filename_component(source ${header} ABSOLUTE)
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/src ${source})
        # Written only when its text changes, so that a new configure rebuilds nothing.
        file(CONFIGURE OUTPUT ${root}/${name} CONTENT "#pragma once\n#include \"${source}\"\n")
        list(APPEND kept ${root}/${name})
    endforeach()
    # A header taken off the list loses its stand-in.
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
