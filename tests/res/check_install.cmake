# Installs the desktop component of a build tree into a staging folder, as a
# package build would (DESTDIR plus prefix /usr), and checks what lands there.
#   cmake -DBUILD_DIR=... -DSTAGE=... -DVALIDATE=... -DVERSION=... -P check_install.cmake

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

file(REMOVE_RECURSE "${STAGE}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${STAGE}"
            "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr --component vantrel_desktop
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    fail("cmake --install failed (${rc}):\n${out}${err}")
endif()
set(root "${STAGE}/usr/share")

# The menu entry, with the keys a desktop needs to show and start the program.
set(entry "${root}/applications/vantrel.desktop")
if(NOT EXISTS "${entry}")
    fail("not installed: ${entry}")
endif()
file(STRINGS "${entry}" lines)
list(GET lines 0 first)
if(NOT first STREQUAL "[Desktop Entry]")
    fail("first line of the desktop entry is '${first}'")
endif()
foreach(want IN ITEMS "Type=Application" "Name=Vantrel" "Exec=vantrel" "Icon=vantrel")
    list(FIND lines "${want}" at)
    if(at EQUAL -1)
        fail("desktop entry lacks '${want}'")
    endif()
endforeach()
list(FILTER lines INCLUDE REGEX "^Categories=(.*;)?Utility(;|$)")
if(NOT lines)
    fail("desktop entry is not in the Utility category")
endif()

if(NOT VALIDATE)
    fail("desktop-file-validate not found (Debian package desktop-file-utils)")
endif()
execute_process(COMMAND "${VALIDATE}" "${entry}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    fail("desktop-file-validate: ${out}${err}")
endif()

# Each icon sits in the folder of its own size, under the name Icon= gives.
foreach(size IN ITEMS 16 32 48 128 256)
    set(icon "${root}/icons/hicolor/${size}x${size}/apps/vantrel.png")
    if(NOT EXISTS "${icon}")
        fail("not installed: ${icon}")
    endif()
    file(READ "${icon}" head LIMIT 24 HEX)
    string(SUBSTRING "${head}" 0 16 magic)
    string(SUBSTRING "${head}" 32 8 width)
    string(SUBSTRING "${head}" 40 8 height)
    math(EXPR w "0x${width}")
    math(EXPR h "0x${height}")
    if(NOT magic STREQUAL "89504e470d0a1a0a" OR NOT w EQUAL size OR NOT h EQUAL size)
        fail("${icon}: not a ${size}x${size} PNG (${magic}, ${w}x${h})")
    endif()
endforeach()

# The software-centre entry names the desktop entry and this version.
set(metainfo "${root}/metainfo/io.github.vantrel.Vantrel.metainfo.xml")
if(NOT EXISTS "${metainfo}")
    fail("not installed: ${metainfo}")
endif()
file(READ "${metainfo}" text)
foreach(want IN ITEMS "<id>io.github.vantrel.Vantrel</id>"
        "<launchable type=\"desktop-id\">vantrel.desktop</launchable>"
        "<release version=\"${VERSION}\"")
    string(FIND "${text}" "${want}" at)
    if(at EQUAL -1)
        fail("metainfo lacks '${want}'")
    endif()
endforeach()

# Nothing else in the component: no stray files in other places.
file(GLOB_RECURSE all RELATIVE "${STAGE}" "${STAGE}/*")
list(LENGTH all count)
if(NOT count EQUAL 7)
    fail("expected 7 installed files, got: ${all}")
endif()
message(STATUS "installed: ${all}")
