# The Windows program as it is installed: staged into stage/Vantrel (the
# tests under Wine run it from there), then packed by NSIS's makensis into
# Vantrel-<version>-setup.exe and as Vantrel-<version>-portable.zip, both in
# the build folder (build/windows). See scripts/build-windows.sh.
set(VANTREL_STAGE_ROOT ${CMAKE_BINARY_DIR}/stage)
set(VANTREL_STAGE ${VANTREL_STAGE_ROOT}/Vantrel)
set(VANTREL_STAGE_STAMP ${VANTREL_STAGE_ROOT}/staged)
get_target_property(VANTREL_CHM_FILES vantrel_chm CHM_FILES)
# Vantrel's own licence: the repository's LICENSE, or the GPL's text that it holds.
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
    set(VANTREL_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
else()
    set(VANTREL_LICENSE /usr/share/common-licenses/GPL-3)
endif()
set(VANTREL_MINGW_RUNTIME /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
# Qt's own catalogues, for its standard buttons, menus and key names in the
# user's language: Qt for Windows has none, and a catalogue is the same file
# on every system, so Debian's (qt6-translations-l10n) goes with it.
set(VANTREL_QT_CATALOGUES /usr/share/qt6/translations/qtbase_de.qm /usr/share/qt6/translations/qtbase_en.qm)
add_custom_command(
    OUTPUT ${VANTREL_STAGE_STAMP}
    COMMAND ${CMAKE_COMMAND}
        -DSTAGE=${VANTREL_STAGE}
        -DEXE=$<TARGET_FILE:vantrel>
        "-DCHM=${VANTREL_CHM_FILES}"
        -DQT=${VANTREL_QT_WINDOWS}
        "-DQT_CATALOGUES=${VANTREL_QT_CATALOGUES}"
        "-DMINGW_RUNTIME=${VANTREL_MINGW_RUNTIME}"
        -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DSTRIP=${CMAKE_STRIP}
        -P ${PROJECT_SOURCE_DIR}/package/windows/Stage.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${VANTREL_STAGE_STAMP}
    DEPENDS vantrel vantrel_chm ${VANTREL_CHM_FILES} ${VANTREL_QT_CATALOGUES}
        ${PROJECT_SOURCE_DIR}/package/windows/Stage.cmake
        ${PROJECT_SOURCE_DIR}/package/windows/README-licenses.txt
        ${VANTREL_LICENSE}
    COMMENT "Staging the Windows program in ${VANTREL_STAGE}"
    VERBATIM)
add_custom_target(vantrel_stage ALL DEPENDS ${VANTREL_STAGE_STAMP})

find_program(MAKENSIS makensis)
if(NOT MAKENSIS)
    message(STATUS "makensis (Debian package nsis) not found: no Windows installer")
    return()
endif()
set(VANTREL_SETUP ${CMAKE_BINARY_DIR}/Vantrel-${PROJECT_VERSION}-setup.exe)
set(VANTREL_PORTABLE_ZIP ${CMAKE_BINARY_DIR}/Vantrel-${PROJECT_VERSION}-portable.zip)
add_custom_command(
    OUTPUT ${VANTREL_SETUP} ${VANTREL_PORTABLE_ZIP}
    COMMAND ${MAKENSIS} -V2 -NOCD
        -DVERSION=${PROJECT_VERSION}
        -DSTAGE=${VANTREL_STAGE}
        -DICON=${PROJECT_SOURCE_DIR}/res/Vantrel.ico
        -DUNINSTALL_LIST=${VANTREL_STAGE_ROOT}/uninstall-files.nsh
        -DOUTFILE=${VANTREL_SETUP}
        ${PROJECT_SOURCE_DIR}/package/windows/Vantrel.nsi
    COMMAND ${CMAKE_COMMAND} -E rm -f ${VANTREL_PORTABLE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E chdir ${VANTREL_STAGE_ROOT}
        ${CMAKE_COMMAND} -E tar cf ${VANTREL_PORTABLE_ZIP} --format=zip Vantrel
    DEPENDS ${VANTREL_STAGE_STAMP} ${PROJECT_SOURCE_DIR}/package/windows/Vantrel.nsi
        ${PROJECT_SOURCE_DIR}/res/Vantrel.ico
    COMMENT "Packing ${VANTREL_SETUP} and ${VANTREL_PORTABLE_ZIP}"
    VERBATIM)
add_custom_target(vantrel_installer ALL DEPENDS ${VANTREL_SETUP} ${VANTREL_PORTABLE_ZIP})
# The stamp's rule would otherwise run in both targets, at the same time in a
# parallel build, one staging run removing what the other copies.
add_dependencies(vantrel_installer vantrel_stage)
