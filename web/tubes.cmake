# Checks the list of output tubes (TUBES, a JSON file) and writes it to
# OUTPUT in the short form the page holds: one array per entry,
# [tube, other names, watts, rating, maker, sheet, year or null, address],
# with "<" written as \u003c so that nothing in it can end the page's script
# element. Any entry without a tube's name, a source's maker and sheet, a
# positive number of watts, a rating of "design-centre", "design-maximum",
# "absolute-maximum" or null (the source names no rating system) or the
# address where the figure was read (http:// or https://, the page links it)
# fails with what is wrong and where.

function(tube_fail index text)
  message(FATAL_ERROR "${TUBES}: entry ${index}: ${text}")
endfunction()

# A JSON string of text, as the page's script reads it.
function(json_string text result)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "<" "\\u003c" text "${text}")
  set(${result} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The string at a path of the entry: present, a string, not blank.
function(tube_text json index result)
  string(JSON type ERROR_VARIABLE error TYPE "${json}" ${index} ${ARGN})
  string(REPLACE ";" "." where "${ARGN}")
  if(error OR NOT type STREQUAL "STRING")
    tube_fail(${index} "\"${where}\" must be a text")
  endif()
  string(JSON text GET "${json}" ${index} ${ARGN})
  if(text MATCHES "^[ ]*$" OR text MATCHES "[\t\r\n]")
    tube_fail(${index} "\"${where}\" must not be blank nor hold a tab or a line break")
  endif()
  json_string("${text}" text)
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${TUBES} json)
string(JSON type ERROR_VARIABLE error TYPE "${json}")
if(error OR NOT type STREQUAL "ARRAY")
  message(FATAL_ERROR "${TUBES}: must be a JSON array of tubes ${error}")
endif()
string(JSON count LENGTH "${json}")
if(count EQUAL 0)
  message(FATAL_ERROR "${TUBES}: holds no tube")
endif()
set(entries "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  tube_text("${json}" ${index} tube tube)
  tube_text("${json}" ${index} maker source maker)
  tube_text("${json}" ${index} sheet source sheet)

  string(JSON type ERROR_VARIABLE error TYPE "${json}" ${index} other_names)
  if(error OR NOT type STREQUAL "ARRAY")
    tube_fail(${index} "\"other_names\" must be a list (empty for none)")
  endif()
  string(JSON names_count LENGTH "${json}" ${index} other_names)
  set(names "")
  if(names_count GREATER 0)
    math(EXPR names_last "${names_count} - 1")
    foreach(name RANGE ${names_last})
      tube_text("${json}" ${index} name other_names ${name})
      list(APPEND names "${name}")
    endforeach()
  endif()
  list(JOIN names "," names)

  string(JSON type ERROR_VARIABLE error TYPE "${json}" ${index} watts)
  if(NOT error AND type STREQUAL "NUMBER")
    string(JSON watts GET "${json}" ${index} watts)
  endif()
  if(error OR NOT type STREQUAL "NUMBER" OR NOT watts MATCHES "^[0-9]+(\\.[0-9]+)?$"
      OR watts MATCHES "^0+(\\.0+)?$")
    tube_fail(${index} "\"watts\" must be a positive number, such as 25 or 12.5")
  endif()

  # The rating system the sheet names for its maximum figures, or null where
  # the text the figure was read from names none: then the page names none.
  string(JSON type ERROR_VARIABLE error TYPE "${json}" ${index} rating)
  if(NOT error AND type STREQUAL "STRING")
    string(JSON rating GET "${json}" ${index} rating)
  endif()
  if(NOT error AND type STREQUAL "NULL")
    set(rating null)
  elseif(error OR NOT type STREQUAL "STRING"
      OR NOT rating MATCHES "^(design-centre|design-maximum|absolute-maximum)$")
    tube_fail(${index} "\"rating\" must be \"design-centre\", \"design-maximum\", \"absolute-maximum\" or null")
  else()
    set(rating "\"${rating}\"")
  endif()

  string(JSON type ERROR_VARIABLE error TYPE "${json}" ${index} source year)
  if(NOT error AND type STREQUAL "NUMBER")
    string(JSON year GET "${json}" ${index} source year)
  endif()
  if(error OR NOT (type STREQUAL "NULL" OR (type STREQUAL "NUMBER" AND year MATCHES "^[12][0-9][0-9][0-9]$")))
    tube_fail(${index} "\"source.year\" must be a year, such as 1958, or null")
  endif()
  if(type STREQUAL "NULL")
    set(year null)
  endif()

  # The page shows the address as a link: a web address, whole.
  tube_text("${json}" ${index} address source address)
  if(NOT address MATCHES "^\"https?://[^ \"<>\\]+\"$")
    tube_fail(${index} "\"source.address\" must be a web address, http:// or https://, without spaces")
  endif()

  list(APPEND entries "[${tube},[${names}],${watts},${rating},${maker},${sheet},${year},${address}]")
endforeach()
list(JOIN entries "," entries)
file(WRITE ${OUTPUT} "[${entries}]")
