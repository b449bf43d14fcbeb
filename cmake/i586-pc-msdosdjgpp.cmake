# Cross-compiling for MS-DOS with DJGPP: 32-bit protected-mode programs for a 386 or later,
# run under a DPMI host (CWSDPMI, shipped beside them, or the one Windows or an emulator gives).
#
# The packager brings the compiler: a DJGPP cross compiler for i586-pc-msdosdjgpp (GCC 12 or
# later, C++20). QUILLO_DJGPP_ROOT names its tree (the one with bin/i586-pc-msdosdjgpp-g++);
# without it, i586-pc-msdosdjgpp-g++ is looked for on PATH. Nothing is downloaded.
set(CMAKE_SYSTEM_NAME DOS)
set(CMAKE_SYSTEM_PROCESSOR i586)

# Each try_compile reads this file again in a directory of its own: hand it the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLO_DJGPP_ROOT QUILLO_CWSDPMI)

set(djgpp_triplet i586-pc-msdosdjgpp)
if(NOT QUILLO_DJGPP_ROOT)
  find_program(djgpp_cxx_on_path ${djgpp_triplet}-g++ NO_CACHE)
  if(djgpp_cxx_on_path)
    get_filename_component(djgpp_bin ${djgpp_cxx_on_path} DIRECTORY)
    get_filename_component(QUILLO_DJGPP_ROOT ${djgpp_bin} DIRECTORY)
  endif()
endif()
if(NOT QUILLO_DJGPP_ROOT OR NOT EXISTS ${QUILLO_DJGPP_ROOT}/bin/${djgpp_triplet}-g++)
  # One line, so that the reason is not lost among CMake's own.
  message(FATAL_ERROR "The dos preset needs a DJGPP cross compiler for ${djgpp_triplet} "
                      "(GCC 12 or later, C++20): name its tree with -DQUILLO_DJGPP_ROOT=DIR "
                      "(DIR/bin/${djgpp_triplet}-g++) or put ${djgpp_triplet}-g++ on PATH")
endif()
set(QUILLO_DJGPP_ROOT ${QUILLO_DJGPP_ROOT} CACHE PATH "The packager's DJGPP cross compiler" FORCE)

set(CMAKE_C_COMPILER ${QUILLO_DJGPP_ROOT}/bin/${djgpp_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${QUILLO_DJGPP_ROOT}/bin/${djgpp_triplet}-g++)
set(CMAKE_AR ${QUILLO_DJGPP_ROOT}/bin/${djgpp_triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUILLO_DJGPP_ROOT}/bin/${djgpp_triplet}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${QUILLO_DJGPP_ROOT}/bin/${djgpp_triplet}-strip CACHE FILEPATH "")

# The DPMI host a program loads when DOS has none: the packager's own (-DQUILLO_CWSDPMI=FILE),
# else the one a DJGPP tree keeps; with neither, the package is made without it.
if(NOT QUILLO_CWSDPMI)
  foreach(candidate share/cwsdpmi/CWSDPMI.EXE bin/CWSDPMI.EXE bin/cwsdpmi.exe
                    ${djgpp_triplet}/bin/CWSDPMI.EXE ${djgpp_triplet}/bin/cwsdpmi.exe)
    if(EXISTS ${QUILLO_DJGPP_ROOT}/${candidate})
      set(QUILLO_CWSDPMI ${QUILLO_DJGPP_ROOT}/${candidate})
      break()
    endif()
  endforeach()
endif()

set(CMAKE_FIND_ROOT_PATH ${QUILLO_DJGPP_ROOT}/${djgpp_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
