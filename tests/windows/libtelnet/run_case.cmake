# One libtelnet test case: RUN (the program, with its emulator) on CASE, whose expected output
# follows its "%%" line.
execute_process(COMMAND ${RUN} ${CASE} OUTPUT_VARIABLE got RESULT_VARIABLE status)
file(READ ${CASE} text)
string(FIND "${text}" "%%\n" at)
if(at LESS 0)
  message(FATAL_ERROR "${CASE} has no %% line")
endif()
math(EXPR at "${at} + 3")
string(SUBSTRING "${text}" ${at} -1 want)
string(REPLACE "\r\n" "\n" got "${got}")
if(NOT status EQUAL 0 OR NOT got STREQUAL want)
  message(FATAL_ERROR "exit ${status}\nwanted:\n${want}\ngot:\n${got}")
endif()
