# grvx3_add_module(NAME SOURCE LIBRARY): the tool's module NAME (NAME.so, NAME.dll on Windows),
# built from SOURCE, its entry point, over the static LIBRARY, into the programs' folder, where
# they look for it first. Only the entry point, marked GRVX3_MODULE_EXPORT, is seen from outside:
# the code taken in from the static libraries stays the module's own. On Linux it is installed
# into the modules' folder; on Windows it ships beside the programs.
function(grvx3_add_module name source library)
    add_library(${name} MODULE ${source})
    set_target_properties(${name} PROPERTIES
        PREFIX "" OUTPUT_NAME ${name}
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${name} PRIVATE ${library} grvx3_build_flags)
    target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
    if(WIN32)
        target_compile_definitions(${name} PRIVATE "GRVX3_MODULE_EXPORT=__declspec(dllexport)")
    else()
        target_compile_definitions(${name} PRIVATE
            "GRVX3_MODULE_EXPORT=__attribute__((visibility(\"default\")))")
        install(TARGETS ${name} LIBRARY DESTINATION ${GRVX3_AUDIO_MODULE_DIR})
    endif()
endfunction()
