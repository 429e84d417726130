# Lays out the Windows program as it is installed (cmake -P): the program,
# its help files, the Qt DLLs and plugins it needs and nothing more, Qt's
# catalogues for the languages Vantrel speaks (translations\), the
# compiler's run-time DLLs that Qt needs, and the licence texts (Vantrel's
# own in LICENSE.txt, the libraries' in licenses\).
#   -DSTAGE=<folder> -DEXE=<vantrel.exe> -DCHM=<Vantrel.chm;Vantrel_de.chm> -DQT=<Qt for Windows>
#   -DQT_CATALOGUES=<qtbase_<language>.qm files>
#   -DMINGW_RUNTIME=<folders with libstdc++-6.dll ...> -DSOURCE_DIR=<repository>
#   -DSTRIP=<mingw strip>
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/platforms" "${STAGE}/styles" "${STAGE}/translations" "${STAGE}/licenses")

file(COPY "${EXE}" ${CHM} DESTINATION "${STAGE}")
foreach(dll Qt6Core Qt6Gui Qt6Widgets)
    file(COPY "${QT}/bin/${dll}.dll" DESTINATION "${STAGE}")
endforeach()
# Qt looks for its plugins in folders beside the executable.
file(COPY "${QT}/plugins/platforms/qwindows.dll" DESTINATION "${STAGE}/platforms")
file(COPY "${QT}/plugins/styles/qwindowsvistastyle.dll" DESTINATION "${STAGE}/styles")
# Where the program looks for Qt's catalogues first (l10n/Languages.cpp).
file(COPY ${QT_CATALOGUES} DESTINATION "${STAGE}/translations")

foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    find_file(found_${dll} ${dll} PATHS ${MINGW_RUNTIME} NO_DEFAULT_PATH REQUIRED)
    file(COPY "${found_${dll}}" DESTINATION "${STAGE}")
endforeach()

# The build keeps its debug information; the installed copies go without.
file(GLOB binaries "${STAGE}/*.exe" "${STAGE}/*.dll" "${STAGE}/*/*.dll")
execute_process(COMMAND "${STRIP}" --strip-unneeded ${binaries} COMMAND_ERROR_IS_FATAL ANY)

# Licence texts, with Windows line ends so Notepad shows them as written.
function(copy_text from to)
    file(READ "${from}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${STAGE}/licenses/${to}" "${text}")
endfunction()
copy_text(/usr/share/doc/libqt6core6/copyright Qt-copyright.txt)
copy_text(/usr/share/common-licenses/LGPL-3 LGPL-3.txt)
copy_text(/usr/share/common-licenses/GPL-3 GPL-3.txt)
copy_text(/usr/share/common-licenses/GPL-2 GPL-2.txt)
copy_text(/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright gcc-runtime-copyright.txt)
copy_text(/usr/share/doc/mingw-w64-x86-64-dev/copyright mingw-w64-copyright.txt)
copy_text("${SOURCE_DIR}/package/windows/README-licenses.txt" README.txt)
# Vantrel's own licence (GPL-3.0-or-later), beside the program; the
# installer's licence page shows it.
if(EXISTS "${SOURCE_DIR}/LICENSE")
    copy_text("${SOURCE_DIR}/LICENSE" ../LICENSE.txt)
else()
    copy_text(/usr/share/common-licenses/GPL-3 ../LICENSE.txt)
endif()
copy_text("${SOURCE_DIR}/scripts/qt-6.4.2-windows-plugin-without-direct2d.patch"
          qt-6.4.2-windows-plugin-without-direct2d.patch)

# The uninstaller removes exactly the files it installed, so a folder the
# user chose that holds other files keeps them.
file(GLOB_RECURSE staged RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT staged)
set(lines "")
set(folders "")
foreach(f IN LISTS staged)
    string(REPLACE "/" "\\" w "${f}")
    string(APPEND lines "Delete \"$INSTDIR\\${w}\"\n")
    get_filename_component(d "${f}" DIRECTORY)
    if(d)
        list(APPEND folders "${d}")
    endif()
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(d IN LISTS folders)
    string(REPLACE "/" "\\" w "${d}")
    string(APPEND lines "RMDir \"$INSTDIR\\${w}\"\n")
endforeach()
file(WRITE "${STAGE}/../uninstall-files.nsh" "${lines}")
