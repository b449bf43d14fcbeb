# The DOS package: `cpack -G ZIP` in the dos build makes quillo-<version>-dos.zip, the files a
# sysop unpacks into the door's directory on the board's PC.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quillo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillo developers")
set(CPACK_PACKAGE_FILE_NAME quillo-${PROJECT_VERSION}-dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
