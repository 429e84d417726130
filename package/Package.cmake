# The Debian package, built by CPack from this project's install rules
# (scripts/package.sh, or `cpack --preset release` after a build of that
# preset). Only what the install rules name goes in: the program, the help
# file, the desktop and software-centre entries, the icons, the manual page,
# and the copyright and changelog below. Tests and benchmarks have none.

set(VANTREL_MAINTAINER "Vantrel developers <vantrel@example.org>")
set(VANTREL_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/vantrel)

# A native package (no Debian revision): its changelog is changelog.gz. The
# top entry of changelog.in takes the project's version and release date; for
# a new version, write its entry above and give the old one its number.
execute_process(
    COMMAND date -u -R -d "${VANTREL_RELEASE_DATE} 12:00"
    OUTPUT_VARIABLE VANTREL_RELEASE_DATE_RFC2822
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
set(VANTREL_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_custom_command(
    OUTPUT ${VANTREL_CHANGELOG_GZ}
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/package/changelog > ${VANTREL_CHANGELOG_GZ}
    DEPENDS ${CMAKE_BINARY_DIR}/package/changelog
    COMMENT "Compressing the package changelog")
add_custom_target(vantrel_changelog ALL DEPENDS ${VANTREL_CHANGELOG_GZ})

configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/package/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/copyright ${VANTREL_CHANGELOG_GZ}
    DESTINATION ${VANTREL_PACKAGE_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VANTREL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy a random selection of files into folders for discs, sticks and cards")
set(CPACK_PACKAGE_DESCRIPTION
"Vantrel fills numbered disk folders (Disk001, Disk002, ...) with a random
selection of the files picked in its window, each folder up to the capacity
of one of eight media: two CD sizes, DVD, double-layer DVD, Blu-ray, two
sizes of small memory cards, or the free space of the destination, which
fills a USB stick or memory card of any size. Every copy is named with a
running three-digit number, and the copies of each disk folder can be
grouped into album folders of 5 to 50 tracks.")

# vantrel_<version>_amd64.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries from the binary, by dpkg-shlibdeps; Qt's platform plugins are
# loaded at run time and no window opens without them. chmlib is loaded at
# run time too, but only for F1, and Vantrel says so when it is missing.
# Qt's own catalogue gives Qt's texts (standard buttons, context menus, key
# names) in the user's language; without it they stay English.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libchm1, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
