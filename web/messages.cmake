# The page's own texts in every language the page speaks, checked and joined
# into one bundle for the page.
#
#   cmake -D FOLDER=DIR -D LANGUAGES=en;de;... [-D OUTPUT=FILE] [-D SPLIT=DIR] -P messages.cmake
#
# FOLDER holds one file per language, LANGUAGE.json, and program.json. A
# language's file is
#
#   { "name": its own name ("Deutsch"),
#     "glossary": { term: the word its technicians use, ... },
#     "messages": { key: text, ... } }
#
# English (the first of LANGUAGES) sets the keys: every language has every
# glossary term and every message, and no other; each message has the same
# placeholders ({name}) as English's, each at least once. program.json holds
# the program's own words that the texts quote (its labels, its "NaN"), the
# same in every language; a text names them by placeholder too. Any fault
# stops the build with the file and the key.
#
# OUTPUT gets the bundle, as compact JSON, each key named once and each
# language's texts in the keys' order (the page carries every language's
# texts, and names repeated in each would cost its bytes):
#   { "program": { name: word }, "keys": [ key, ... ],
#     "languages": [ { "code", "name", "texts": [ text, ... ] }, ... ] }
# SPLIT gets each language as a file of its own, messages-CODE.json:
# { "code", "name", "messages" } (the hosted page fetches its language's).

cmake_minimum_required(VERSION 3.25)

set(faults "")
macro(fault text)
  string(APPEND faults "\n  ${text}")
endmacro()

# The members of a JSON object, sorted, into result.
function(json_keys json result)
  string(JSON count LENGTH "${json}")
  set(keys "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON key MEMBER "${json}" ${i})
      list(APPEND keys "${key}")
    endforeach()
  endif()
  list(SORT keys)
  set(${result} "${keys}" PARENT_SCOPE)
endfunction()

# The placeholders of text, sorted, each once: a name of letters, digits
# and "_" in braces, as the page's script fills them ({\w+}).
function(placeholders text result)
  string(REGEX MATCHALL "{[A-Za-z0-9_]+}" found "${text}")
  list(REMOVE_DUPLICATES found)
  list(SORT found)
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

# text as a JSON string.
function(json_string text result)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${result} "\"${text}\"" PARENT_SCOPE)
endfunction()

# A JSON object of one file's member (an object of strings), compact, and,
# given TEXTS, its texts alone as a JSON array in the order of its sorted
# keys. (Joined as text: a text may hold ";", a CMake list's separator.)
function(compact_object file json member result)
  json_keys("${json}" keys)
  set(out "")
  set(texts "")
  foreach(key IN LISTS keys)
    string(JSON text GET "${json}" "${key}")
    string(JSON type TYPE "${json}" "${key}")
    if(NOT type STREQUAL "STRING")
      set(faults "${faults}\n  ${file}: ${member} \"${key}\" is not a text" PARENT_SCOPE)
    endif()
    if(text MATCHES "[\n\r\t]")
      set(faults "${faults}\n  ${file}: ${member} \"${key}\" has a line break or tab" PARENT_SCOPE)
    endif()
    json_string("${key}" k)
    json_string("${text}" v)
    if(out STREQUAL "")
      set(out "${k}:${v}")
      set(texts "${v}")
    else()
      string(APPEND out ",${k}:${v}")
      string(APPEND texts ",${v}")
    endif()
  endforeach()
  set(${result} "{${out}}" PARENT_SCOPE)
  if(ARGC GREATER 4)
    set(${ARGV4} "[${texts}]" PARENT_SCOPE)
  endif()
endfunction()

# One member (an object) of a file's JSON, or a fault.
function(member file json name result)
  string(JSON value ERROR_VARIABLE error GET "${json}" ${name})
  string(JSON type ERROR_VARIABLE error2 TYPE "${json}" ${name})
  if(error OR NOT type STREQUAL "OBJECT")
    set(faults "${faults}\n  ${file}: no object \"${name}\"" PARENT_SCOPE)
    set(value "{}")
  endif()
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${FOLDER}/program.json")
  message(FATAL_ERROR "messages: no ${FOLDER}/program.json")
endif()
file(READ "${FOLDER}/program.json" program)
string(JSON error_check ERROR_VARIABLE error LENGTH "${program}")
if(error)
  message(FATAL_ERROR "messages: ${FOLDER}/program.json is not JSON: ${error}")
endif()
compact_object(program.json "${program}" word program_json)

list(GET LANGUAGES 0 first)
set(languages_json "")
foreach(language IN LISTS LANGUAGES)
  set(file "${FOLDER}/${language}.json")
  if(NOT EXISTS "${file}")
    fault("${file}: no such file")
    continue()
  endif()
  file(READ "${file}" json)
  string(JSON name ERROR_VARIABLE error GET "${json}" name)
  if(error)
    fault("${file}: not JSON with a \"name\": ${error}")
    continue()
  endif()
  # The file opens with its name, then its glossary.
  if(NOT json MATCHES "^[ \n]*{[ \n]*\"name\": *\"[^\"]*\",[ \n]*\"glossary\": *{")
    fault("${file}: does not open with its \"name\", then its \"glossary\"")
  endif()
  member("${file}" "${json}" glossary glossary)
  member("${file}" "${json}" messages messages)
  json_keys("${glossary}" terms)
  json_keys("${messages}" keys)
  if(language STREQUAL first)
    set(english_terms "${terms}")
    set(english_keys "${keys}")
    foreach(key IN LISTS keys)
      string(JSON text GET "${messages}" "${key}")
      placeholders("${text}" found)
      set(english_placeholders_${key} "${found}")
    endforeach()
  endif()
  foreach(term IN LISTS english_terms)
    if(NOT term IN_LIST terms)
      fault("${file}: lacks the glossary's term \"${term}\"")
    endif()
  endforeach()
  foreach(term IN LISTS terms)
    if(NOT term IN_LIST english_terms)
      fault("${file}: has the glossary term \"${term}\", which English has not")
    endif()
  endforeach()
  foreach(key IN LISTS english_keys)
    if(NOT key IN_LIST keys)
      fault("${file}: lacks the message \"${key}\"")
    endif()
  endforeach()
  foreach(key IN LISTS keys)
    if(NOT key IN_LIST english_keys)
      fault("${file}: has the message \"${key}\", which English has not")
      continue()
    endif()
    string(JSON text GET "${messages}" "${key}")
    placeholders("${text}" found)
    if(NOT found STREQUAL english_placeholders_${key})
      string(REPLACE ";" " " have "${found}")
      string(REPLACE ";" " " want "${english_placeholders_${key}}")
      fault("${file}: the message \"${key}\" has the placeholders [${have}], English's has [${want}]")
    endif()
  endforeach()
  compact_object("${file}" "${messages}" message messages_json texts_json)
  json_string("${language}" code_json)
  json_string("${name}" name_json)
  set(split_${language} "{\"code\":${code_json},\"name\":${name_json},\"messages\":${messages_json}}")
  # (A language without English's keys is a fault, reported below.)
  if(keys STREQUAL english_keys)
    if(NOT languages_json STREQUAL "")
      string(APPEND languages_json ",")
    endif()
    string(APPEND languages_json "{\"code\":${code_json},\"name\":${name_json},\"texts\":${texts_json}}")
  endif()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "messages: the page's texts are not complete:${faults}")
endif()
if(OUTPUT)
  set(keys_json "")
  foreach(key IN LISTS english_keys)
    json_string("${key}" k)
    list(APPEND keys_json "${k}")
  endforeach()
  list(JOIN keys_json "," keys_json)
  file(WRITE "${OUTPUT}" "{\"program\":${program_json},\"keys\":[${keys_json}],\"languages\":[${languages_json}]}")
endif()
if(SPLIT)
  foreach(language IN LISTS LANGUAGES)
    if(DEFINED split_${language})
      file(WRITE "${SPLIT}/messages-${language}.json" "${split_${language}}")
    endif()
  endforeach()
endif()
