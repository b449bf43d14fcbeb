# The DOS package: `cpack -G ZIP` in the dos build makes quillo-<version>-dos.zip, the files a
# sysop unpacks into the door's directory on the board's PC, under DOS's upper-case names.
# CWSDPMI.EXE goes in when the packager's DJGPP has one (or QUILLO_CWSDPMI names it); without
# it README.TXT tells the sysop where a DPMI host comes from.
if(QUILLO_CWSDPMI AND EXISTS ${QUILLO_CWSDPMI})
  set(QUILLO_PACKAGE_HAS_CWSDPMI ON)
  set(QUILLO_README_CWSDPMI_ENTRY "\n  CWSDPMI.EXE   the DPMI host the programs load when DOS has none")
  set(QUILLO_README_DPMI_SOURCE "On plain DOS they load CWSDPMI.EXE by themselves: keep it in the door's
directory or on the PATH.")
else()
  set(QUILLO_PACKAGE_HAS_CWSDPMI OFF)
  set(QUILLO_README_CWSDPMI_ENTRY "")
  set(QUILLO_README_DPMI_SOURCE "This package holds no DPMI host. On plain DOS put CWSDPMI.EXE into the
door's directory or on the PATH; the DJGPP project distributes it
(csdpmi7b.zip among its v2misc files, from delorie.com/djgpp).")
  message(STATUS "No CWSDPMI.EXE in the DJGPP tree (or QUILLO_CWSDPMI): the DOS package is made without it")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.TXT.in ${PROJECT_BINARY_DIR}/README.TXT
               @ONLY NEWLINE_STYLE DOS)
# Files for DOS are code page 437: the text is kept to the ASCII both share.
file(READ ${PROJECT_BINARY_DIR}/README.TXT readme_bytes HEX)
string(REGEX MATCH "^(..)*[89a-f]" before "${readme_bytes}")
if(before)
  string(LENGTH "${before}" at)
  math(EXPR at "${at} / 2")
  message(FATAL_ERROR "packaging/README.TXT.in has a byte outside ASCII at byte ${at}")
endif()

install(PROGRAMS $<TARGET_FILE:quillo> DESTINATION . RENAME QUILLO.EXE)
if(TARGET nrvsetup)
  install(PROGRAMS $<TARGET_FILE:nrvsetup> DESTINATION . RENAME NRVSETUP.EXE)
endif()
configure_file(${PROJECT_SOURCE_DIR}/setup/nrvsetup.ini ${PROJECT_BINARY_DIR}/NRVSETUP.INI
               COPYONLY)
install(FILES ${PROJECT_BINARY_DIR}/NRVSETUP.INI ${PROJECT_BINARY_DIR}/README.TXT DESTINATION .)
if(QUILLO_PACKAGE_HAS_CWSDPMI)
  install(PROGRAMS ${QUILLO_CWSDPMI} DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quillo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillo developers")
set(CPACK_PACKAGE_FILE_NAME quillo-${PROJECT_VERSION}-dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(QUILLO_TESTS)
  add_test(NAME packaging.dos_zip
           COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
                   -DWORK=${PROJECT_BINARY_DIR}/dos-zip-test -DZIP=quillo-${PROJECT_VERSION}-dos.zip
                   -DWITH_CWSDPMI=${QUILLO_PACKAGE_HAS_CWSDPMI}
                   -P ${PROJECT_SOURCE_DIR}/tests/packaging/dos_zip_test.cmake)
endif()
