# The .deb: `cpack -G DEB` in the build folder (tests/dist/check_package.sh
# builds and checks it). Depends comes from dpkg-shlibdeps over the installed
# programs, so it names only what they load at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Mixora)
set(CPACK_PACKAGE_CONTACT "Mixora <support@mixora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for the Mixora Q4 Duo USB controller")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Brings the firmware of a Mixora Q4 Duo controller up to the revision the\n"
  "program carries (0.2.9): mq4duo-updater for the desktop, mq4duo-cli for\n"
  "scripts, remote sessions and several controllers. A udev rule lets the user\n"
  "at the seat and the plugdev group open the controller.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/dist/linux/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the product: no test, benchmark or tool target installs anything.
include(CPack)
