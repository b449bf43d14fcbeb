# libtelnet for a target Debian has no package of it for (MinGW): built here from its Debian
# source package, which tools/install-windows-deps unpacks into third_party/. Nothing of it is
# kept in this tree. QUILLO_LIBTELNET_SOURCE names another unpacked copy.
# Looked for again while none is found, so that a configure before the install step does not
# leave an empty path in the cache.
if(NOT EXISTS "${QUILLO_LIBTELNET_SOURCE}/libtelnet.c")
  file(GLOB libtelnet_found LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/third_party/libtelnet-*)
  list(SORT libtelnet_found)
  list(POP_BACK libtelnet_found libtelnet_newest)
  set(QUILLO_LIBTELNET_SOURCE "${libtelnet_newest}" CACHE PATH
      "libtelnet's unpacked source (apt-get source libtelnet)" FORCE)
endif()
if(NOT EXISTS "${QUILLO_LIBTELNET_SOURCE}/libtelnet.c")
  message(FATAL_ERROR "No libtelnet source: run tools/install-windows-deps, or name an unpacked "
                      "one with -DQUILLO_LIBTELNET_SOURCE=DIR")
endif()

# Its configure step would only write config.h; what it says (no zlib) fits in one empty file.
# MinGW's <stdlib.h> defines environ as a macro, which then renames the `environ` member of
# libtelnet's event union: every file that includes libtelnet.h has it undone first.
set(libtelnet_mend ${CMAKE_CURRENT_BINARY_DIR}/libtelnet_mend)
file(WRITE ${libtelnet_mend}/config.h "/* libtelnet without zlib */\n")
file(WRITE ${libtelnet_mend}/libtelnet_environ_mend.h
     "#include <stdlib.h>\n#undef environ\n")
add_library(telnet STATIC ${QUILLO_LIBTELNET_SOURCE}/libtelnet.c)
target_include_directories(telnet PRIVATE ${libtelnet_mend})
target_include_directories(telnet SYSTEM PUBLIC ${QUILLO_LIBTELNET_SOURCE})
target_compile_options(telnet PUBLIC -include ${libtelnet_mend}/libtelnet_environ_mend.h)
target_compile_options(telnet PRIVATE -w)  # its own code, not this project's warnings
target_link_libraries(telnet PUBLIC ws2_32)
