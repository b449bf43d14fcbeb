# The DOS package as a sysop gets it: cpack makes the ZIP, which is unpacked and looked at.
# Run with -DCPACK=<cpack> -DBUILD=<the dos build directory> -DWORK=<a scratch directory>
# -DZIP=<its name> -DWITH_CWSDPMI=<ON when the packager's DJGPP had CWSDPMI.EXE>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked)
execute_process(COMMAND ${CPACK} -G ZIP --config ${BUILD}/CPackConfig.cmake -B ${WORK}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK}/${ZIP})
  message(FATAL_ERROR "cpack made no ${ZIP} (${result})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK}/${ZIP}
                WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${ZIP} does not unpack (${result})")
endif()

# Exactly these files, at the top, under DOS's 8.3 upper-case names.
file(GLOB_RECURSE found RELATIVE ${WORK}/unpacked ${WORK}/unpacked/*)
list(SORT found)
set(expected NRVSETUP.EXE NRVSETUP.INI QUILLO.EXE README.TXT)
set(executables QUILLO.EXE NRVSETUP.EXE)
if(WITH_CWSDPMI)
  list(PREPEND expected CWSDPMI.EXE)
  list(APPEND executables CWSDPMI.EXE)
endif()
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${ZIP} holds '${found}', not '${expected}'")
endif()

# The programs are DOS executables: an MZ header, and for the two of ours DJGPP's stub that
# loads the protected-mode image.
foreach(program ${executables})
  file(READ ${WORK}/unpacked/${program} head LIMIT 2 HEX)
  if(NOT head STREQUAL "4d5a")
    message(FATAL_ERROR "${program} is no DOS executable (starts ${head})")
  endif()
endforeach()
foreach(program QUILLO.EXE NRVSETUP.EXE)
  file(STRINGS ${WORK}/unpacked/${program} stub LIMIT_COUNT 1 REGEX "go32stub")
  if(NOT stub)
    message(FATAL_ERROR "${program} has no DJGPP stub")
  endif()
endforeach()

# Text files for DOS: every line ends in CR LF, and every byte is one code page 437 shares with
# ASCII.
foreach(text README.TXT NRVSETUP.INI)
  file(READ ${WORK}/unpacked/${text} bytes HEX)
  string(REGEX MATCH "^(..)*[89a-f]" high "${bytes}")
  if(high)
    message(FATAL_ERROR "${text} has a byte outside ASCII")
  endif()
  string(REGEX REPLACE "0d0a" "" without_crlf "${bytes}")
  string(REGEX MATCH "^(..)*(0a|0d)" stray "${without_crlf}")
  if(stray OR NOT bytes MATCHES "0d0a$")
    message(FATAL_ERROR "${text} has a line end other than CR LF")
  endif()
endforeach()

# README.TXT tells a sysop what to install and how.
file(READ ${WORK}/unpacked/README.TXT readme)
foreach(needed "CWSDPMI.EXE" "386" "DPMI" "NRVSETUP.EXE" "DOOR.SYS" "PCBOARD.SYS" "QUILLO.CFG"
               "@echo off" "%1" "IRQ" "FOSSIL" "LOCAL")
  string(FIND "${readme}" "${needed}" at)
  if(at LESS 0)
    message(FATAL_ERROR "README.TXT says nothing of ${needed}")
  endif()
endforeach()
# Without a DPMI host in the package, the sysop is told where one comes from.
if(NOT WITH_CWSDPMI AND NOT readme MATCHES "holds no DPMI host.*csdpmi")
  message(FATAL_ERROR "README.TXT does not say where a DPMI host comes from")
endif()
# Every kind NRVSETUP offers, with its number.
foreach(kind "1  GAP" "2  RBBS" "3  WWIV" "4  WC" "5  SF" "6  TRIBBS" "7  PCB" "8  DOOR32")
  string(FIND "${readme}" "${kind}" at)
  if(at LESS 0)
    message(FATAL_ERROR "README.TXT's drop file kinds lack '${kind}'")
  endif()
endforeach()
