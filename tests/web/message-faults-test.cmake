# The check of the page's texts (web/messages.cmake) against languages that
# are each wrong in one way, and one that is right: each wrong one stops the
# check with its fault named, the right one passes. A placeholder is named
# as the page's script names one (\w: capitals, digits and "_" too). A text
# is one line without a tab: one with a tab, a line feed or a carriage
# return is a fault.
#
#   cmake -D CHECKER=web/messages.cmake -D FIXTURES=tests/web/message-faults -P message-faults-test.cmake

cmake_minimum_required(VERSION 3.25)

set(cases
  "good|"
  "lacking|lacking.json: lacks the message \"b\""
  "renamed|renamed.json: the message \"a\" has the placeholders \\[{gemeint} {nan} {typed}\\], English's has \\[{meant} {nan} {typed}\\]"
  "fewer|fewer.json: the message \"a\" has the placeholders \\[{meant}\\], English's has \\[{meant} {nan} {typed}\\]"
  "more|more.json: the message \"b\" has the placeholders \\[{starten}\\], English's has \\[\\]"
  "extra|extra.json: has the message \"c\", which English has not"
  "no-glossary|no-glossary.json: does not open with its \"name\", then its \"glossary\""
  "term|term.json: lacks the glossary's term \"plate\""
  "other-term|other-term.json: has the glossary term \"grid\", which English has not"
  "capital|capital.json: the message \"d\" has the placeholders \\[{current10} {plate_voltage}\\], English's has \\[{current10} {maxCurrent} {plate_voltage}\\]"
  "digit|digit.json: the message \"d\" has the placeholders \\[{maxCurrent} {plate_voltage}\\], English's has \\[{current10} {maxCurrent} {plate_voltage}\\]"
  "underscore|underscore.json: the message \"d\" has the placeholders \\[{current10} {maxCurrent}\\], English's has \\[{current10} {maxCurrent} {plate_voltage}\\]"
  "tab|tab.json: message \"b\" has a line break or tab"
  "line-break|line-break.json: message \"b\" has a line break or tab"
  "carriage-return|carriage-return.json: message \"b\" has a line break or tab"
  "absent|absent.json: no such file")
set(failed 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 language)
  list(GET case 1 fault)
  execute_process(COMMAND ${CMAKE_COMMAND} -D FOLDER=${FIXTURES} "-D LANGUAGES=en;${language}"
    -P ${CHECKER} RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " error "${error}")
  if(fault STREQUAL "")
    if(result EQUAL 0)
      message(STATUS "ok ${language}: passes")
    else()
      message(STATUS "FAILED ${language}: should pass: ${error}")
      math(EXPR failed "${failed} + 1")
    endif()
  elseif(result EQUAL 0)
    message(STATUS "FAILED ${language}: passed; should fail with \"${fault}\"")
    math(EXPR failed "${failed} + 1")
  elseif(NOT error MATCHES "${fault}")
    message(STATUS "FAILED ${language}: failed, but not with \"${fault}\": ${error}")
    math(EXPR failed "${failed} + 1")
  else()
    message(STATUS "ok ${language}: fails with its fault named")
  endif()
endforeach()
if(failed GREATER 0)
  message(FATAL_ERROR "${failed} of the cases went wrong")
endif()
