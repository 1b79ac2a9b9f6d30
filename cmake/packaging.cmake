# Installation of the manual page, the bash completion and the licence beside
# the binary, and the Debian package made from the same install rules by
# `cpack -G DEB`.

include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/docs/vork.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/contrib/bash-completion/vork
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
# share/doc/vork/copyright, where a Debian package keeps its licence.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(CPACK_PACKAGE_NAME "vork")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "VORK developers")
set(CPACK_PACKAGE_CONTACT "VORK developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cleans BBS file-directory listings")
# The Debian Description field is the summary, then this text indented below it.
set(CPACK_PACKAGE_DESCRIPTION
    "VORK reads the file-directory listing of a bulletin-board system and writes\n"
    "a cleaned copy in the same layout: it strips PCBoard, Wild Cat, PIPE and ANSI\n"
    "colour codes, high-ASCII boxes, ASCII graphics and ZIPZAP upload lines, drops\n"
    "nuked entries and descriptions listed in a STRIPDIZ file, and can re-flow\n"
    "descriptions to 45 columns.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VORK developers")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The run-time libraries come from dpkg-shlibdeps where dpkg-dev is installed,
# else they are named by hand: the binary needs the C and C++ runtimes only.
find_program(VORK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VORK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
