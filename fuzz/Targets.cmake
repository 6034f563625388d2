# grvx3_read_fuzz_targets(): the fuzz targets of fuzz/targets.txt that this platform builds, as
# GRVX3_FUZZ_TARGETS, with GRVX3_FUZZ_SOURCE_<name> and GRVX3_FUZZ_LIBRARIES_<name> for each.
macro(grvx3_read_fuzz_targets)
    set(GRVX3_FUZZ_TARGETS)
    file(STRINGS ${PROJECT_SOURCE_DIR}/fuzz/targets.txt _grvx3_fuzz_lines REGEX "^[^#]")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/fuzz/targets.txt)
    foreach(_grvx3_fuzz_line IN LISTS _grvx3_fuzz_lines)
        string(REGEX REPLACE "[ \t]+" ";" _grvx3_fuzz_fields "${_grvx3_fuzz_line}")
        list(POP_FRONT _grvx3_fuzz_fields _name _source _maxLength _platform)
        if(_platform STREQUAL "any" OR (_platform STREQUAL "posix" AND NOT WIN32))
            list(APPEND GRVX3_FUZZ_TARGETS ${_name})
            set(GRVX3_FUZZ_SOURCE_${_name} ${_source})
            set(GRVX3_FUZZ_LIBRARIES_${_name} ${_grvx3_fuzz_fields})
        endif()
    endforeach()
endmacro()
