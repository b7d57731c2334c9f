# Runs PROGRAM (through EMULATOR, if any) with INPUT on standard input and
# fails unless its standard output is exactly the EXPECTED_PARTS ("|"
# separated files) joined, with LINE_END (LF or CRLF) line ends, its standard
# error is empty and its exit status is 0.
#
# A different output fails with a unified diff of the expected and the
# actual text in which a tab shows as ^I, a CR as ^M and each line's end as
# $ (as cat -A shows them), and the names of the files compared: ACTUAL holds
# the actual output, ACTUAL.expected the expected one.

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
if(NOT different)
  return()
endif()

# TEXT with its tabs, CRs and line ends shown, into the file OUTPUT.
function(write_visible text output)
  string(REPLACE "\t" "^I" text "${text}")
  string(REPLACE "\r" "^M" text "${text}")
  string(REPLACE "\n" "$\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()
file(READ ${ACTUAL} actual)
write_visible("${expected}" ${ACTUAL}.expected.shown)
write_visible("${actual}" ${ACTUAL}.shown)
# Unformatted, so that the diff's lines stay as they are.
string(REPLACE "|" " " parts "${EXPECTED_PARTS}")
message(NOTICE "The output on ${INPUT} differs from the transcript.\n"
  "Expected (${parts} joined): ${ACTUAL}.expected\n"
  "Actual: ${ACTUAL}\n"
  "Their difference, with tabs as ^I, CRs as ^M and line ends as $:")
find_program(DIFF diff)
if(DIFF)
  execute_process(COMMAND ${DIFF} -u
    --label "expected ${ACTUAL}.expected" ${ACTUAL}.expected.shown
    --label "actual ${ACTUAL}" ${ACTUAL}.shown)
else()
  file(READ ${ACTUAL}.expected.shown expected_shown)
  file(READ ${ACTUAL}.shown actual_shown)
  message(NOTICE "--- expected ---\n${expected_shown}--- actual ---\n${actual_shown}")
endif()
message(FATAL_ERROR "output differs from ${ACTUAL}.expected")
