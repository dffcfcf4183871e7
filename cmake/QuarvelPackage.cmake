# "cpack -G DEB" in the build folder packs what "cmake --install" installs:
# the window's program and the terminal program, both also in their checked
# builds, the desktop entry, the icon, the manual pages, the bash completion
# and the copyright and changelog files Debian asks for.

# Who answers for the package; set it to your own name and address
# (-DQUARVEL_PACKAGE_CONTACT="Name <address>"). The default's ".invalid"
# domain is reserved for addresses that reach nobody.
set(QUARVEL_PACKAGE_CONTACT "Quarvel developers <quarvel@quarvel.invalid>" CACHE STRING
    "Maintainer of the Debian package: Name <address>")
set(QUARVEL_COPYRIGHT "2026 Quarvel developers" CACHE STRING "Copyright line of the Debian package")
set(QUARVEL_LICENSE_NAME "other" CACHE STRING "License short name of the Debian package's copyright file")
set(QUARVEL_LICENSE_TEXT "No licence has been granted with this package; all rights are reserved by the copyright holders."
    CACHE STRING "License text of the Debian package's copyright file")
set(QUARVEL_RELEASE_DATE "Fri, 25 Dec 2026 12:00:00 +0000" CACHE STRING "Date of the changelog entry (RFC 5322)")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quarvel)
configure_file(${CMAKE_CURRENT_LIST_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(quarvel-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${doc_dir})

set(CPACK_PACKAGE_NAME "quarvel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUARVEL_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test bench that validates and benchmarks PosEx string searches")
# One string: a CMake list would be joined with ";". Lines stay under 80
# characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Quarvel validates 81 PosEx candidates against a battery of twenty tests\n\
and benchmarks them on two workloads, in a window (quarvel) or from a\n\
terminal (quarvel-cli). The checked builds (quarvel-checked,\n\
quarvel-cli-checked) run under AddressSanitizer and\n\
UndefinedBehaviorSanitizer.")
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "amd64")
# The run-time libraries (Qt, the sanitizers' libraries) are found from the
# programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The plain programs are stripped. The checked builds keep their line
# tables: a sanitizer's report names the function and line of a fault only
# from them, which is what those builds are for (the override tells lintian).
foreach(program quarvel quarvel-cli)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" COMMAND_ERROR_IS_FATAL ANY)")
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quarvel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
include(CPack)
