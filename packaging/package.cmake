# The Debian package: `cmake --build build --target package` (or cpack in the
# build folder) writes kestradesk_<version>_<arch>.deb. Depends comes from
# the libraries the programs link (dpkg-shlibdeps, package dpkg-dev) and 7zip
# for the archiver the orders are packed with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestradesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The KestraDesk developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "KestraDesk prepares the documents of a chip order (a form file, a 7-Zip archive of the firmware
images and a read-me) for the TQ60, VX31, VX36, VX43 and VX48 chip families. kestra-order makes the
same orders without a window; kestra-chips, kestra-cipher and kestra-custver list the chips and
handle the container and customer name files.")
set(CPACK_PACKAGE_CONTACT "The KestraDesk developers <kestradesk@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# KestraUi is private to the package: dpkg-shlibdeps finds it in the staged
# library folder instead of asking for a package that provides it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "7zip")
# Only what the install rules name goes into the package.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
