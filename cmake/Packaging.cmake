# The Debian package of the program, made by "cpack" in a build of the package preset
# (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brightcolours)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Bright Colours developers <developers@brightcolours.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "preview the bright colours of a coarse RGB grid")
set(CPACK_PACKAGE_DESCRIPTION
    "Bright Colours lists the bright colours of a coarse RGB grid: every mix of
red, green and blue from the eight levels 0, 32, 64 up to 224 whose
brightness is at least 70 percent, 296 colours in a fixed order, each shown
by its colour text.

Selecting an entry of the list, with the mouse, the arrow keys or by typing
the beginning of its text, paints a preview panel in that colour, read back
from the text. The window follows the desktop's theme.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Where scripts/package leaves the package: the package preset's build folder, under CPack's Debian
# name for this machine's architecture.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE BRIGHTCOLOURS_PACKAGE_ARCHITECTURE
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(BRIGHTCOLOURS_PACKAGE_FILE
    ${PROJECT_SOURCE_DIR}/build/package/brightcolours_${PROJECT_VERSION}_${BRIGHTCOLOURS_PACKAGE_ARCHITECTURE}.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://brightcolours.org/)
# The shared libraries' packages, found by dpkg-shlibdeps, and the window system's plugins, which
# Qt loads at run time and no linker sees.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# The program uses no private interface of Qt's, so it depends on no one Qt build
# (qt6-base-private-abi): any Qt at least as new as the one it was built with runs it.
# Runs natively on a Wayland desktop with Qt's Wayland plugin; on X11 without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
include(CPack)
