# "cpack -G DEB" in the build folder packs what "cmake --install" installs:
# the window's program and the terminal program, both also in their checked
# builds, the desktop entry, the icon and the manual page.
set(CPACK_PACKAGE_NAME "quarvel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quarvel developers <quarvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Test bench that validates and benchmarks PosEx string search routines")
set(CPACK_PACKAGE_DESCRIPTION
    "Quarvel validates 81 PosEx candidates against a battery of twenty tests and benchmarks them on two\n"
    "workloads, in a window (quarvel) or from a terminal (quarvel-cli). The checked builds\n"
    "(quarvel-checked, quarvel-cli-checked) run under AddressSanitizer and UndefinedBehaviorSanitizer.")
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "amd64")
# The run-time libraries (Qt, the sanitizers' libraries) are found from the
# programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
include(CPack)
