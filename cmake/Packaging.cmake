# The Debian package of Selvara, made by CPack from the install rules:
#   cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
#         -DSELVARA_TESTS=OFF -DSELVARA_BENCH=OFF
#   cmake --build build-package && (cd build-package && cpack)
# scripts/package does exactly that. The tests and the benchmarks have no
# install rules, so nothing of them gets into the package.

# The package's copyright file, in Debian's machine-readable format, with the
# licence's text from its permission notice on.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE SELVARA_LICENSE_TEXT)
string(FIND "${SELVARA_LICENSE_TEXT}" "Permission is hereby granted" SELVARA_LICENSE_START)
if(SELVARA_LICENSE_START LESS 0)
  message(FATAL_ERROR "LICENSE has no permission notice")
endif()
string(SUBSTRING "${SELVARA_LICENSE_TEXT}" ${SELVARA_LICENSE_START} -1 SELVARA_LICENSE_TEXT)
string(REGEX REPLACE "\n+$" "" SELVARA_LICENSE_TEXT "${SELVARA_LICENSE_TEXT}")
string(REGEX REPLACE "\n\n" "\n.\n" SELVARA_LICENSE_BODY "${SELVARA_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " SELVARA_LICENSE_BODY "${SELVARA_LICENSE_BODY}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Selvara

Files: *
Copyright: 2026 The Selvara developers
License: MIT

License: MIT
 ${SELVARA_LICENSE_BODY}
")
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/selvara)
# The measured accuracy that the guide and the manual pages point to.
install(FILES ${PROJECT_SOURCE_DIR}/docs/accuracy.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/selvara)

# The release notes (cmake/changelog, in Debian's changelog format: the
# newest release first), compressed as Debian's policy asks (gzip -n: the
# same bytes from build to build).
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  COMMENT "Compressing the release notes")
add_custom_target(selvara_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/selvara)

# Releases up to 0.1.0 put a login entry for every user in
# /etc/xdg/autostart/selvara.desktop, a configuration file. Releases from
# 0.2.0 on have none; dpkg-maintscript-helper takes the old file away on the
# upgrade in the way dpkg expects of a configuration file that is dropped:
# removed where it is as shipped, kept as selvara.desktop.dpkg-bak (which
# no session reads) where the administrator changed it, and that kept copy
# removed on purge. The same call goes in the three scripts the helper
# works in. 0.2.0~ is the first version without the file, and stays so.
set(SELVARA_CONTROL_EXTRA)
foreach(script IN ITEMS preinst postinst postrm)
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/${script}
"#!/bin/sh
set -e
dpkg-maintscript-helper rm_conffile /etc/xdg/autostart/selvara.desktop 0.2.0~ selvara -- \"$@\"
")
  list(APPEND SELVARA_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/${script})
endforeach()

# The compiler's name and version, which GCC leaves in each program's
# .comment section, serve no one at run time: the installed programs go
# without it (after the programs' own install rules, which strip them when
# CPack asks for it).
if(CMAKE_OBJCOPY)
  foreach(program IN ITEMS selvara selvara-status selvara-autostart)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                  COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

# The package's files lie under /usr: a tree configured for another prefix
# makes no package.
file(WRITE ${PROJECT_BINARY_DIR}/packaging/check_prefix.cmake
"if(NOT \"${CMAKE_INSTALL_PREFIX}\" STREQUAL \"/usr\")
  message(FATAL_ERROR \"The package is made from a tree configured with -DCMAKE_INSTALL_PREFIX=/usr (as scripts/package does), not ${CMAKE_INSTALL_PREFIX}\")
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/check_prefix.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME selvara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Selvara developers")
set(CPACK_PACKAGE_CONTACT "The Selvara developers <selvara@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "phase of the Moon in the notification area")
set(CPACK_PACKAGE_DESCRIPTION
"Selvara tells the state of the Moon. It sits in the desktop's notification
area as a picture of the Moon's disc, lit as the Moon is lit now, and its menu
shows the phase and illuminated percentage, the Moon's age, this lunation's
new moon, quarters and full moon, and the rise, transit and set of the Moon
and the Sun for the observer's place, in local time and regional formats.
Without a desktop it runs in the terminal.

The command-line companion selvara-status prints the same lines, or the whole
report as JSON for scripts and status bars. selvara-autostart starts Selvara
at the user's own login with the user's place; nothing starts at login for
every user.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries' packages come from dpkg-shlibdeps; the time-zone
# database is read at run time, so no library names it. Qt loads its Wayland
# platform plugin at run time too, and only a Wayland-only session (no X
# server) needs it: without it a copy started there finds no desktop and
# ends. As Debian does for such a plugin it is recommended, which apt
# installs by default, rather than required.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tzdata")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${SELVARA_CONTROL_EXTRA})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
