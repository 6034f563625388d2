# The Debian package of the Linux programs, made by CPack's DEB generator from the install rules:
# `cpack -G DEB` in a build folder configured with CMAKE_INSTALL_PREFIX=/usr (scripts/package.sh
# does both). The package's dependencies on shared libraries are what dpkg-shlibdeps finds in the
# two programs; the others are named here.

# The font package the window draws its labels with, when the design's own font is missing: the
# family with the design font's widths (GRVX3_FONT_PACKAGE, beside the window's toolkit).
set(GRVX3_DEB_FONT_PACKAGE "${GRVX3_FONT_PACKAGE}" CACHE STRING
    "The Debian font package that the window's labels are drawn with")
# Who answers for the package.
set(GRVX3_DEB_MAINTAINER "Soundtrack Editor team <soundtrack-editor@grvx3.net>" CACHE STRING
    "The Maintainer field of the Debian package")

include(GNUInstallDirs)
set(GRVX3_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/grvx3-soundtrack-editor)

# Installs `source` compressed as Debian keeps manual pages and changelogs (gzip -9, without the
# name and time of the source) as `name`.gz in `destination`.
function(grvx3_install_gzipped source destination name)
    set(packed ${PROJECT_BINARY_DIR}/gzipped/${name}.gz)
    install(CODE "
        file(MAKE_DIRECTORY \"${PROJECT_BINARY_DIR}/gzipped\")
        execute_process(COMMAND gzip -9nc \"${source}\" OUTPUT_FILE \"${packed}\"
            COMMAND_ERROR_IS_FATAL ANY)")
    install(FILES ${packed} DESTINATION ${destination})
endfunction()

# A manual page for each program, with the version of this build.
foreach(program grvx3-soundtrack grvx3-soundtrack-editor)
    configure_file(${PROJECT_SOURCE_DIR}/data/man/${program}.1.in
        ${PROJECT_BINARY_DIR}/man/${program}.1 @ONLY)
    grvx3_install_gzipped(${PROJECT_BINARY_DIR}/man/${program}.1 ${CMAKE_INSTALL_MANDIR}/man1
        ${program}.1)
endforeach()
# What every Debian package carries: its copyright, its changelog, and here the reasons for what
# lintian would otherwise report (data/debian/lintian-overrides).
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright DESTINATION ${GRVX3_DOC_DIR})
grvx3_install_gzipped(${PROJECT_SOURCE_DIR}/data/debian/changelog ${GRVX3_DOC_DIR} changelog)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME grvx3-soundtrack-editor)

set(CPACK_PACKAGE_NAME grvx3-soundtrack-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Soundtrack Editor team")
set(CPACK_PACKAGE_CONTACT "${GRVX3_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "swap the in-game music of Gravix 3 for audio files of your own")
# The project's licence (data/debian/copyright names it and those of what the programs carry).
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRVX3_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libout123 loads its sound outputs as modules at run time, from the mpg123 package, which no
# library lookup can see; xdg-utils names the desktop's player and text viewer.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "mpg123, ${GRVX3_DEB_FONT_PACKAGE}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
# The long description below the summary; CPack indents each line and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Gravix 3 plays 20 music tracks, each stored as MP3 data in one file of the
game's music folder. The Soundtrack Editor lists them, names each one from
its file, and lets you replace any of them with an audio file of your own,
keeping the stock track as a backup that you can put back at any time.
An MP3 file goes in as it is; FLAC, Ogg Vorbis, Opus, WAV, AAC and the other
formats FFmpeg decodes are converted to MP3 in the stock track's form.
Loudness matching (EBU R128) brings a replacement to the stock track's
loudness, and a slot can be previewed before the game is started in the
Wine prefix it was found in.

The package holds the desktop window grvx3-soundtrack-editor and the
command-line program grvx3-soundtrack over the same core.")

set(CPACK_GENERATOR DEB)
include(CPack)
