# The list of output tubes as the page's build checks it (web/tubes.cmake):
# each broken entry fails with what is wrong; a good list is written in the
# page's short form, exactly. SCRIPT is web/tubes.cmake, DIR a scratch folder.

set(good [[{"tube": "EL34", "other_names": ["6CA7"], "watts": 25, "rating": "design-maximum",
  "source": {"maker": "Philips", "sheet": "EL34 data sheet", "year": 1958, "address": "https://example.org/el34.pdf"}}]])
set(good_short [=[["EL34",["6CA7"],25,"design-maximum","Philips","EL34 data sheet",1958,"https://example.org/el34.pdf"]]=])

set(failed "")

# tube_case(NAME TEXT EXPECTED): the list TEXT fails with EXPECTED in what
# the build says, or, for EXPECTED "OK SHORT", passes and is written as SHORT.
function(tube_case name text expected)
  file(WRITE ${DIR}/tubes.json "${text}")
  file(REMOVE ${DIR}/tubes.short.json)
  execute_process(COMMAND ${CMAKE_COMMAND} -D TUBES=${DIR}/tubes.json -D OUTPUT=${DIR}/tubes.short.json
    -P ${SCRIPT} RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  if(expected MATCHES "^OK (.*)$")
    set(short "${CMAKE_MATCH_1}")
    if(NOT status EQUAL 0 OR NOT EXISTS ${DIR}/tubes.short.json)
      set(problem "failed: ${said}")
    else()
      file(READ ${DIR}/tubes.short.json written)
      if(NOT written STREQUAL short)
        set(problem "wrote ${written}, not ${short}")
      endif()
    endif()
  elseif(status EQUAL 0)
    set(problem "passed, where it should fail with ${expected}")
  else()
    string(FIND "${said}" "${expected}" found)
    if(found EQUAL -1)
      set(problem "said \"${said}\", not \"${expected}\"")
    endif()
  endif()
  if(DEFINED problem)
    set(failed "${failed}${name}: ${problem}\n" PARENT_SCOPE)
  endif()
endfunction()

# A good entry, broken one way in each case: the case's field replaced.
set(kt88 [=[{"tube": "KT88", "other_names": ["6550A"], "watts": 35, "rating": "design-maximum", "source": {"maker": "GEC", "sheet": "KT88 data sheet", "year": 1956, "address": "https://example.org/kt88.pdf"}}]=])
function(broken name from to expected)
  string(REPLACE "${from}" "${to}" entry "${kt88}")
  if(entry STREQUAL kt88)
    message(FATAL_ERROR "${name}: ${from} is not in the entry")
  endif()
  tube_case("${name}" "[${good},${entry}]" "${expected}")
  set(failed "${failed}" PARENT_SCOPE)
endfunction()

tube_case("good" "[${good}]" "OK [${good_short}]")
tube_case("two sheets of one tube, a year unknown, a quote and a <" [=[[
  {"tube": "6L6GC", "other_names": [], "watts": 30, "rating": "design-maximum",
   "source": {"maker": "Sylvania", "sheet": "6L6GC \"1959\" <b>", "year": 1959, "address": "https://example.org/?a=1&b=%22"}},
  {"tube": "6L6GC", "other_names": [], "watts": 30, "rating": "design-centre",
   "source": {"maker": "RCA", "sheet": "6L6GC", "year": null, "address": "http://example.org/6l6gc"}}]]=]
  [=[OK [["6L6GC",[],30,"design-maximum","Sylvania","6L6GC \"1959\" \u003cb>",1959,"https://example.org/?a=1&b=%22"],["6L6GC",[],30,"design-centre","RCA","6L6GC",null,"http://example.org/6l6gc"]]]=])
tube_case("watts with a fraction" [=[[{"tube": "6V6GT", "other_names": [], "watts": 12.5, "rating": "design-centre", "source": {"maker": "RCA", "sheet": "6V6GT", "year": 1946, "address": "https://example.org/6v6"}}]]=]
  [=[OK [["6V6GT",[],12.5,"design-centre","RCA","6V6GT",1946,"https://example.org/6v6"]]]=])
tube_case("an absolute maximum, and a source that names no rating system" [=[[
  {"tube": "KT88S", "other_names": [], "watts": 50, "rating": "absolute-maximum",
   "source": {"maker": "Philips", "sheet": "KT88S", "year": null, "address": "https://example.org/kt88s"}},
  {"tube": "300B", "other_names": [], "watts": 40, "rating": null,
   "source": {"maker": "Western Electric", "sheet": "300B", "year": null, "address": "https://example.org/300b"}}]]=]
  [=[OK [["KT88S",[],50,"absolute-maximum","Philips","KT88S",null,"https://example.org/kt88s"],["300B",[],40,null,"Western Electric","300B",null,"https://example.org/300b"]]]=])
tube_case("not a list" "${good}" "must be a JSON array")
tube_case("an empty list" "[]" "holds no tube")
tube_case("not JSON" "[${good}" "must be a JSON array")
broken("no maker" [=["maker": "GEC", ]=] "" [=[entry 1: "source.maker" must be a text]=])
broken("no sheet" [=["sheet": "KT88 data sheet", ]=] "" [=[entry 1: "source.sheet" must be a text]=])
broken("a blank maker" [=["GEC"]=] [=[" "]=] [=[entry 1: "source.maker" must not be blank]=])
broken("a line break in the sheet" "KT88 data sheet" [=[KT88\ndata sheet]=] [=[entry 1: "source.sheet" must not be blank nor hold]=])
broken("a tab in the maker" [=["GEC"]=] [=["GEC\tValve"]=] [=[entry 1: "source.maker" must not be blank nor hold]=])
broken("a tab in the sheet" "KT88 data sheet" [=[KT88\tdata sheet]=] [=[entry 1: "source.sheet" must not be blank nor hold]=])
broken("no source" [=[, "source": {"maker": "GEC", "sheet": "KT88 data sheet", "year": 1956, "address": "https://example.org/kt88.pdf"}]=] ""
  [=[entry 1: "source.maker" must be a text]=])
broken("no tube's name" [=["tube": "KT88", ]=] "" [=[entry 1: "tube" must be a text]=])
broken("zero watts" [=["watts": 35]=] [=["watts": 0]=] [=[entry 1: "watts" must be a positive number]=])
broken("zero watts with a fraction" [=["watts": 35]=] [=["watts": 0.0]=] [=[entry 1: "watts" must be a positive number]=])
broken("negative watts" [=["watts": 35]=] [=["watts": -35]=] [=[entry 1: "watts" must be a positive number]=])
broken("watts as text" [=["watts": 35]=] [=["watts": "35"]=] [=[entry 1: "watts" must be a positive number]=])
broken("no watts" [=["watts": 35, ]=] "" [=[entry 1: "watts" must be a positive number]=])
broken("another rating" "design-maximum" "design-center"
  [=[entry 1: "rating" must be "design-centre", "design-maximum", "absolute-maximum" or null]=])
broken("a rating as a number" [=["design-maximum"]=] "1"
  [=[entry 1: "rating" must be]=])
broken("no rating" [=["rating": "design-maximum", ]=] "" [=[entry 1: "rating" must be]=])
broken("other names as text" [=[["6550A"]]=] [=["6550A"]=] [=[entry 1: "other_names" must be a list]=])
broken("another name not a text" [=[["6550A"]]=] [=[[6550]]=] [=[entry 1: "other_names.0" must be a text]=])
broken("a year as text" [=["year": 1956]=] [=["year": "1956"]=] [=[entry 1: "source.year" must be a year]=])
broken("no year" [=[, "year": 1956]=] "" [=[entry 1: "source.year" must be a year]=])
broken("a year of two digits" [=["year": 1956]=] [=["year": 56]=] [=[entry 1: "source.year" must be a year]=])
broken("a year of five digits" [=["year": 1956]=] [=["year": 19560]=] [=[entry 1: "source.year" must be a year]=])
broken("a year with a fraction" [=["year": 1956]=] [=["year": 1956.5]=] [=[entry 1: "source.year" must be a year]=])
broken("no address" [=[, "address": "https://example.org/kt88.pdf"]=] "" [=[entry 1: "source.address" must be a text]=])
broken("an address of a script" "https://example.org/kt88.pdf" "javascript:alert(1)"
  [=[entry 1: "source.address" must be a web address]=])
broken("an address with a space" "example.org/kt88.pdf" "example.org/kt88 data.pdf"
  [=[entry 1: "source.address" must be a web address]=])
broken("an address with a quote" "example.org/kt88.pdf" [=[example.org/\"kt88.pdf]=]
  [=[entry 1: "source.address" must be a web address]=])
broken("an address of a file" "https://example.org/kt88.pdf" "file:///kt88.pdf"
  [=[entry 1: "source.address" must be a web address]=])

if(failed)
  message(FATAL_ERROR "${failed}")
endif()
