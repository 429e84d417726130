# The Windows build's picture of the window: the picture is taken of the
# program's own window, which must run on the build machine, so the window
# and the picture tool are built once more for it, with Debian's Qt, in a
# build of their own (host-picture/, nothing else of the program). The
# Windows help shows that window with Windows' drives and the classic Windows
# style (tools/WindowPicture.cpp).
include(ExternalProject)
set(host ${CMAKE_BINARY_DIR}/host-picture)
set(VANTREL_WINDOW_PICTURE ${host}/res/help/window-picture)
ExternalProject_Add(vantrel_host_picture
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVANTREL_WINDOW_PICTURE_ONLY=ON
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target vantrel_window_picture
    INSTALL_COMMAND ""
    # The window's sources change under it; its own build knows what to redo.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${VANTREL_WINDOW_PICTURE})
set(VANTREL_WINDOW_PICTURE_TARGET vantrel_host_picture ${VANTREL_WINDOW_PICTURE})
