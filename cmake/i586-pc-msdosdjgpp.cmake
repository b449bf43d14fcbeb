# Cross-compiling for MS-DOS with DJGPP: 32-bit protected-mode programs for a 386 or later,
# run under a DPMI host (CWSDPMI, shipped beside them, or the one Windows or an emulator gives).
#
# The compiler comes as an archive beside the repository (../shared/dos/djgpp-toolchain.tar.xz,
# or QUILLO_DJGPP_ARCHIVE). It is relocatable: the first configure unpacks it into the build
# tree, never into the sources. QUILLO_DJGPP_ROOT names an already unpacked one instead.
set(CMAKE_SYSTEM_NAME DOS)
set(CMAKE_SYSTEM_PROCESSOR i586)

# Each try_compile reads this file again in a directory of its own: hand it the same root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLO_DJGPP_ROOT)

if(NOT QUILLO_DJGPP_ROOT)
  if(NOT QUILLO_DJGPP_ARCHIVE)
    get_filename_component(QUILLO_DJGPP_ARCHIVE
      ${CMAKE_CURRENT_LIST_DIR}/../../shared/dos/djgpp-toolchain.tar.xz ABSOLUTE)
  endif()
  set(unpacked ${CMAKE_BINARY_DIR}/djgpp)
  if(NOT EXISTS ${unpacked}/toolchain/bin/i586-pc-msdosdjgpp-g++)
    if(NOT EXISTS ${QUILLO_DJGPP_ARCHIVE})
      message(FATAL_ERROR "The DJGPP toolchain is missing: no ${QUILLO_DJGPP_ARCHIVE} "
                          "(set QUILLO_DJGPP_ARCHIVE or QUILLO_DJGPP_ROOT)")
    endif()
    message(STATUS "Unpacking the DJGPP toolchain into ${unpacked}")
    file(ARCHIVE_EXTRACT INPUT ${QUILLO_DJGPP_ARCHIVE} DESTINATION ${unpacked})
  endif()
  set(QUILLO_DJGPP_ROOT ${unpacked}/toolchain CACHE PATH "The unpacked DJGPP toolchain")
endif()

set(CMAKE_C_COMPILER ${QUILLO_DJGPP_ROOT}/bin/i586-pc-msdosdjgpp-gcc)
set(CMAKE_CXX_COMPILER ${QUILLO_DJGPP_ROOT}/bin/i586-pc-msdosdjgpp-g++)
set(CMAKE_AR ${QUILLO_DJGPP_ROOT}/bin/i586-pc-msdosdjgpp-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUILLO_DJGPP_ROOT}/bin/i586-pc-msdosdjgpp-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${QUILLO_DJGPP_ROOT}/bin/i586-pc-msdosdjgpp-strip CACHE FILEPATH "")

# The DPMI host a program loads when DOS has none.
set(QUILLO_CWSDPMI ${QUILLO_DJGPP_ROOT}/share/cwsdpmi/CWSDPMI.EXE)

set(CMAKE_FIND_ROOT_PATH ${QUILLO_DJGPP_ROOT}/i586-pc-msdosdjgpp)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
