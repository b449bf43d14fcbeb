# add_fuzz_target(NAME SOURCE [LIBS lib...] [DEFINES name=value...])
#
# One fuzz target: SOURCE defines LLVMFuzzerTestOneInput, its inputs live in corpus/NAME beside
# the CMakeLists that names it (the seeds, and every input that once found a fault, named
# finding-*). In every build, NAME_replay runs that function over each file of the corpus as a
# plain program, and CTest runs it as the test NAME_replay, so the seeds and findings stay
# proven without clang. With -DQUILLO_FUZZ=ON (clang) NAME is also the libFuzzer program:
#   NAME -max_total_time=300 corpus/NAME
# and the test NAME_corpus (label fuzz_corpus) runs it once over its corpus, instrumented as it
# fuzzes. The target fuzz_targets builds every NAME and no other test.
function(add_fuzz_target name source)
  cmake_parse_arguments(PARSE_ARGV 2 FUZZ "" "" "LIBS;DEFINES")
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "fuzz target ${name} has no seed corpus at ${corpus}")
  endif()

  add_executable(${name}_replay ${source} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay.cpp)
  target_link_libraries(${name}_replay PRIVATE ${FUZZ_LIBS})
  target_compile_definitions(${name}_replay PRIVATE ${FUZZ_DEFINES})
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${corpus})
  set_tests_properties(${name}_replay PROPERTIES LABELS fuzz_replay)

  if(QUILLO_FUZZ)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${FUZZ_LIBS})
    target_compile_definitions(${name} PRIVATE ${FUZZ_DEFINES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(NOT TARGET fuzz_targets)
      add_custom_target(fuzz_targets)
    endif()
    add_dependencies(fuzz_targets ${name})
    # -runs=0: every input of the corpus once, nothing mutated or written.
    add_test(NAME ${name}_corpus COMMAND ${name} -runs=0 ${corpus})
    set_tests_properties(${name}_corpus PROPERTIES LABELS fuzz_corpus)
  endif()
endfunction()
