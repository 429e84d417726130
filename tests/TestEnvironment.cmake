# The surroundings every test runs in, whatever the machine has installed and
# whatever session the developer starts it from: a home and a runtime folder
# of its own under the build folder, no session bus (Qt would connect to the
# developer's, or, with dbus-x11 installed, start one and write it under
# HOME), no display unless the test starts one (xvfb-run), a fixed locale and
# none of the desktop's choices of theme, style or scale. A test's own
# settings come later in its ENVIRONMENT and win; a test that needs a session
# bus starts one of its own (dbus-run-session).
#
# Each test folder calls vantrel_own_environment() after its last test. CTest
# reads this file again for GoogleTest cases, which are listed only when CTest
# reads the tests.

set(VANTREL_TEST_ENVIRONMENT_FILE ${CMAKE_CURRENT_LIST_FILE})
set(VANTREL_TEST_UNSET
    DISPLAY WAYLAND_DISPLAY XAUTHORITY LANGUAGE
    XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
    XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE DESKTOP_SESSION
    AT_SPI_BUS_ADDRESS QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
    QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_IM_MODULE)

# Gives test, of the folder being read, the surroundings above in folder;
# own is what the test sets itself.
function(vantrel_test_environment test folder own)
    file(MAKE_DIRECTORY ${folder}/home ${folder}/runtime)
    # Qt and libdbus take only a runtime folder that no one else may enter.
    file(CHMOD ${folder}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(unset "")
    foreach(variable IN LISTS VANTREL_TEST_UNSET)
        if(NOT own MATCHES "(^|;)${variable}=")
            list(APPEND unset "${variable}=unset:")
        endif()
    endforeach()
    set(environment HOME=${folder}/home XDG_RUNTIME_DIR=${folder}/runtime DBUS_SESSION_BUS_ADDRESS=disabled:
        LC_ALL=C.UTF-8 LANG=C.UTF-8 ${own})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" ENVIRONMENT_MODIFICATION "${unset}")
endfunction()

# Every test of the folder being read, each in a folder named after it.
function(vantrel_own_environment)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} ENVIRONMENT own)
        if(NOT own)
            set(own "")
        endif()
        vantrel_test_environment(${test} ${PROJECT_BINARY_DIR}/tests/environment/${test} "${own}")
    endforeach()
endfunction()

# The GoogleTest cases that gtest_discover_tests lists for target, sharing
# one folder named after it.
function(vantrel_discovered_environment target)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
    file(WRITE ${script}
        "include([==[${VANTREL_TEST_ENVIRONMENT_FILE}]==])\n"
        "foreach(test IN LISTS ${target}_TESTS)\n"
        "    vantrel_test_environment(\"\${test}\" [==[${PROJECT_BINARY_DIR}/tests/environment/${target}]==] \"\")\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
