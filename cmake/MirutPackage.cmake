# The Debian package for Linux players: cpack -G DEB in a build folder (README, "Debian package").
# What it installs are the install rules of the program, the command-line tool and resources/.
set(MIRUT_PACKAGE_MAINTAINER "Mirut_e maintainers <maintainers@mirut-e.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirut-e)  # Debian names take no underscore
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${MIRUT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "save file editor for the Japanese PC game ミルタリア")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Edits the save files (MIRUT*.DAT) of the Japanese PC game ミルタリア, which
players run under Wine: the four characters' status, the date, the action
counter, the money and the counts of 16 jewels and 36 items. Before every
write the file is copied to a .BAK beside it and to a backup history.
.
mirut_cli reads and writes the same fields from scripts, lists the backup
history and puts a copy back. The editor's interface is Japanese.]=])
# The libraries the programs link (Qt 6 Widgets and what it needs) come from dpkg-shlibdeps;
# what Qt loads at run time does not show there: the platform plugins, the Japanese texts of
# Qt's own dialogs and the font the windows are drawn in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic")

include(CPack)
