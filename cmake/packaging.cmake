# Installation of the manual page, the bash completion, the licence and the
# changelog beside the binary, and the Debian package made from the same
# install rules by `cpack -G DEB`.

include(GNUInstallDirs)

# The changelog's newest entry is this version: a release bumps both.
file(STRINGS ${PROJECT_SOURCE_DIR}/contrib/debian/changelog vork_changelog_top LIMIT_COUNT 1)
string(REPLACE "." "\\." vork_version_pattern "${PROJECT_VERSION}")
if(NOT vork_changelog_top MATCHES "^vork \\(${vork_version_pattern}\\) ")
  message(FATAL_ERROR "contrib/debian/changelog does not begin with the entry for version ${PROJECT_VERSION}: "
                      "${vork_changelog_top}")
endif()

# The manual page and the changelog are installed compressed as Debian wants
# them, by gzip -9n: no name and no time stamp inside, so the bytes depend on
# the text alone.
find_program(VORK_GZIP gzip REQUIRED)
set(vork_gzipped)
foreach(doc docs/vork.1 contrib/debian/changelog)
  get_filename_component(name ${doc} NAME)
  set(copy ${PROJECT_BINARY_DIR}/gzipped/${name})
  add_custom_command(OUTPUT ${copy}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${doc} ${copy}
                     COMMAND ${VORK_GZIP} -9nf ${copy}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${doc}
                     COMMENT "Compressing ${doc}"
                     VERBATIM)
  list(APPEND vork_gzipped ${copy}.gz)
endforeach()
add_custom_target(vork_gzipped_docs ALL DEPENDS ${vork_gzipped})

install(FILES ${PROJECT_BINARY_DIR}/gzipped/vork.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/contrib/bash-completion/vork
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
# share/doc/vork/copyright, where a Debian package keeps its licence.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
# share/doc/vork/changelog.gz, the changelog of a package that is its own upstream.
install(FILES ${PROJECT_BINARY_DIR}/gzipped/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME "vork")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# Who keeps the program: the VORK developers, who have no public mail
# address or web page yet. The address is in the .invalid domain, which
# RFC 2606 keeps from ever existing, so that no mail reaches a stranger; and
# there is no Homepage field rather than a made-up page. Replace both when
# the project has them.
set(vork_maintainer "The VORK developers <developers@vork.invalid>")
set(CPACK_PACKAGE_VENDOR "VORK developers")
set(CPACK_PACKAGE_CONTACT "${vork_maintainer}")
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

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${vork_maintainer}")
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
