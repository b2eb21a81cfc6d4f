# The Debian package for Linux players: cpack -G DEB in a build folder (README, "Debian package").
# What it installs are the install rules of the program, the command-line tool and resources/.
set(MIRUT_PACKAGE_MAINTAINER "Mirut_e maintainers <maintainers@mirut-e.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

# Debian policy asks every package for a machine-readable /usr/share/doc/<package>/copyright.
# It is made from LICENSE, so that the two cannot say different things.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE mirut_license)
if(NOT mirut_license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE does not read \"MIT License\", a copyright line and the licence text")
endif()
set(mirut_copyright_holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" mirut_license_text)
string(REPLACE "\n\n" "\n.\n" mirut_license_text "${mirut_license_text}")
string(REPLACE "\n" "\n " mirut_license_text " ${mirut_license_text}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Mirut_e
Comment: mirut_cli holds code of the header-only library nlohmann/json (JSON for Modern C++),
 Copyright 2013-2022 Niels Lohmann, under the MIT licence: see the copyright file of the
 Debian package nlohmann-json3-dev.

Files: *
Copyright: ${mirut_copyright_holder}
License: Expat
${mirut_license_text}
")
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mirut-e)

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
