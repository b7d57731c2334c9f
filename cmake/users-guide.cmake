# The users' guide for one kind of download, from doc/README.txt: a line
# "[for windows]", "[for linux]", "[for debian]" or a list of them ("[for
# linux debian]") starts text for those guides only, "[for everyone]" text for
# every guide; the marker lines themselves are left out.
#
#   users_guide(GUIDE INPUT OUTPUT [CRLF])
#   cmake -D GUIDE=windows|linux|debian -D INPUT=doc/README.txt -D OUTPUT=FILE
#         [-D CRLF=ON] -P cmake/users-guide.cmake
#
# windows: the .zip files' README.txt (written with CR LF); linux: the
# tarballs' README; debian: the packages' README.

cmake_policy(VERSION 3.25)

function(users_guide guide input output)
  file(READ ${input} text)
  # Each line one list element: the list's own characters kept apart first.
  string(REPLACE "\\" "<backslash>" text "${text}")
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(kept "")
  set(keep TRUE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^<open>for ([a-z ]+)<close>$")
      string(REPLACE " " ";" readers "${CMAKE_MATCH_1}")
      if("everyone" IN_LIST readers OR guide IN_LIST readers)
        set(keep TRUE)
      else()
        set(keep FALSE)
      endif()
    elseif(keep)
      string(APPEND kept "${line}\n")
    endif()
  endforeach()
  string(REPLACE "<close>" "]" kept "${kept}")
  string(REPLACE "<open>" "[" kept "${kept}")
  string(REPLACE "<semicolon>" ";" kept "${kept}")
  string(REPLACE "<backslash>" "\\" kept "${kept}")
  if(ARGV3)
    string(REPLACE "\n" "\r\n" kept "${kept}")
  endif()
  file(WRITE ${output} "${kept}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT GUIDE MATCHES "^(windows|linux|debian)$")
    message(FATAL_ERROR "GUIDE is windows, linux or debian")
  endif()
  users_guide(${GUIDE} ${INPUT} ${OUTPUT} ${CRLF})
endif()
