# CPack's settings for the Debian package; included from the top so that CPackConfig.cmake
# lands in the top of the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillo developers")
set(CPACK_PACKAGE_CONTACT "${QUILLO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "message door for bulletin-board systems, with its setup program")
# Lines of at most 80 columns, as lintian wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A door that a board starts for one caller: every caller sees the current\n"
    "message with its author and may replace it, typed line by line with pipe\n"
    "colour codes. It runs on a serial port, a socket, a telnet connection or the\n"
    "standard input and output a board hands it, with the sysop's screen on the\n"
    "terminal. nrvsetup writes its configuration and the script that starts it.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUILLO_DEB_ARCHITECTURE})
set(CPACK_DEBIAN_FILE_NAME ${QUILLO_DEB_FILE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
