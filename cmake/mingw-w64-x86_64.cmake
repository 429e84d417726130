# Cross-compiles Vantrel for 64-bit Windows with Debian's mingw-w64
# (mingw-w64-compilers.cmake). The test executables run under Wine.
# The window program needs Qt for Windows, which Debian does not have:
# scripts/windows-qt.sh provides it in VANTREL_QT_WINDOWS (default
# ~/.cache/vantrel/qt6-mingw-6.4.2). Without it only the copy job, its tests
# and vantrel-drive are built.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)

# The compiler's own run-time (libstdc++, libgcc, winpthread) is linked in;
# Qt stays in its DLLs, as its licence asks.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(VANTREL_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTREL_WINE})

if(NOT DEFINED VANTREL_QT_WINDOWS)
    if(DEFINED ENV{VANTREL_QT_WINDOWS})
        set(VANTREL_QT_WINDOWS "$ENV{VANTREL_QT_WINDOWS}")
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(VANTREL_QT_WINDOWS "$ENV{XDG_CACHE_HOME}/vantrel/qt6-mingw-6.4.2")
    else()
        set(VANTREL_QT_WINDOWS "$ENV{HOME}/.cache/vantrel/qt6-mingw-6.4.2")
    endif()
endif()
set(VANTREL_QT_WINDOWS "${VANTREL_QT_WINDOWS}" CACHE PATH "Qt 6 for Windows (scripts/windows-qt.sh)")
if(EXISTS "${VANTREL_QT_WINDOWS}/.vantrel-complete")
    list(APPEND CMAKE_FIND_ROOT_PATH "${VANTREL_QT_WINDOWS}")
    list(APPEND CMAKE_PREFIX_PATH "${VANTREL_QT_WINDOWS}")
    # The host's Qt (qt6-base-dev-tools) runs moc, rcc and uic.
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
