# The page's English texts as web/inline-page.cmake writes them into the
# HTML (html_text): each "&", "<", ">" and '"' as its character reference,
# and the rest as it is, against a table of texts. No English text holds
# one of them today; a translation, or a new text, may.
#
#   cmake -D SCRIPT=web/inline-page.cmake -P html-text-test.cmake

cmake_minimum_required(VERSION 3.25)

set(FUNCTIONS_ONLY ON)
include(${SCRIPT})

# Each line a case: a text, " => ", and its HTML.
set(cases [[
Bias tables for tube amplifiers => Bias tables for tube amplifiers
Tubes & sockets => Tubes &amp; sockets
&amp; => &amp;amp;
R&D; & more => R&amp;D; &amp; more
<b>bold</b> => &lt;b&gt;bold&lt;/b&gt;
a < b & b > c => a &lt; b &amp; b &gt; c
"quoted" & 'single' => &quot;quoted&quot; &amp; 'single'
&lt; typed => &amp;lt; typed
Ü — 10 % => Ü — 10 %]])
# The lines as a CMake list, each ";" of theirs (a list's separator) kept
# aside as a character no case holds.
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" cases "${cases}")
string(REPLACE "\n" ";" cases "${cases}")
set(failed 0)
foreach(case IN LISTS cases)
  string(REPLACE "${semicolon}" ";" case "${case}")
  string(FIND "${case}" " => " at)
  string(SUBSTRING "${case}" 0 ${at} text)
  math(EXPR at "${at} + 4")
  string(SUBSTRING "${case}" ${at} -1 expected)
  html_text("${text}" html)
  if(html STREQUAL expected)
    message(STATUS "ok ${text}")
  else()
    message(STATUS "FAILED ${text}: ${html}, not ${expected}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()
if(failed GREATER 0)
  message(FATAL_ERROR "${failed} of the texts written wrong")
endif()
