# Runs PROGRAM (through EMULATOR, if any) with INPUT on standard input and
# fails unless its standard output is exactly the EXPECTED_PARTS ("|"
# separated files) joined, with LINE_END (LF or CRLF) line ends, its standard
# error is empty and its exit status is 0.

execute_process(
  COMMAND ${EMULATOR} ${PROGRAM}
  INPUT_FILE ${INPUT}
  OUTPUT_FILE ${ACTUAL}
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}, expected 0")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "unexpected standard error:\n${errors}")
endif()

set(expected "")
string(REPLACE "|" ";" parts "${EXPECTED_PARTS}")
foreach(part IN LISTS parts)
  file(READ ${part} text)
  string(APPEND expected "${text}")
endforeach()
if(LINE_END STREQUAL "CRLF")
  string(REPLACE "\n" "\r\n" expected "${expected}")
endif()
file(WRITE ${ACTUAL}.expected "${expected}")

execute_process(
  COMMAND ${CMAKE_COMMAND} -E compare_files ${ACTUAL}.expected ${ACTUAL}
  RESULT_VARIABLE different)
if(different)
  file(READ ${ACTUAL} actual)
  message(FATAL_ERROR "output differs from ${ACTUAL}.expected:\n"
    "--- expected ---\n${expected}\n--- actual ---\n${actual}")
endif()
