# Writes PAGE from TEMPLATE with STYLE, the page's texts from MESSAGES (the
# bundle of messages.cmake: English in the HTML itself, every language
# gzip-compressed in base93 (pack.mjs, run by NODE) for the script, a
# choice of each by its own
# name), the page's modules from ENTRY bundled into one script by ESBUILD
# (which minifies it and the style), the list of output tubes (TUBES, checked by tubes.cmake) as a data block,
# PROGRAM gzip-compressed (by ZOPFLI) in base93, and the LICENSE in a comment; the
# Content-Security-Policy names the style and the script by their SHA-256.
# With HOSTED on, the page is the one a web server hands out: it links its
# manifest and icons, and its script registers the service worker; the
# policy lets in exactly those, from the page's own origin.

# 'sha256-...' of text, as the policy names it.
function(policy_hash text result)
  string(SHA256 digest "${text}")
  string(TOUPPER "${digest}" digest)
  file(WRITE ${PAGE}.digest "${digest}")
  execute_process(COMMAND basenc --base16 -d ${PAGE}.digest
    COMMAND basenc --base64 -w0
    OUTPUT_VARIABLE hash COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${PAGE}.digest)
  set(${result} "'sha256-${hash}'" PARENT_SCOPE)
endfunction()

# text as HTML text (in an element or a quoted attribute): "&" first, so
# that the references made for the others stay as they are, then "<", ">"
# and '"'.
function(html_text text result)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# Included with FUNCTIONS_ONLY set (a test of the functions above), the
# script does nothing more.
if(FUNCTIONS_ONLY)
  return()
endif()

# The style and the script as the page holds them, minified by esbuild: the
# style sheet with its settings filled, and the script, the page's modules
# from ENTRY bundled into one classic script (strict, as the modules are);
# HOSTED, the build setting main.js reads, leaves the service worker and the
# manifest (hosted.js) out of the single page's.
file(READ ${STYLE} STYLE)
string(CONFIGURE "${STYLE}" STYLE @ONLY)
file(WRITE ${PAGE}.css "${STYLE}")
execute_process(COMMAND ${ESBUILD} --loader=css --minify --charset=utf8 --log-level=warning
  INPUT_FILE ${PAGE}.css OUTPUT_VARIABLE STYLE COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${PAGE}.css)
if(HOSTED)
  set(hosted_script true)
else()
  set(hosted_script false)
endif()
execute_process(COMMAND ${ESBUILD} ${ENTRY} --bundle --format=iife --minify --charset=utf8
  --define:HOSTED=${hosted_script}
  --legal-comments=none "--banner:js='use strict';" --log-level=warning
  OUTPUT_VARIABLE SCRIPT COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${STYLE}" STYLE)
string(STRIP "${SCRIPT}" SCRIPT)
policy_hash("${STYLE}" STYLE_HASH)
policy_hash("${SCRIPT}" SCRIPT_HASH)

set(POLICY "default-src 'none'; script-src ${SCRIPT_HASH} 'wasm-unsafe-eval'; style-src ${STYLE_HASH}")
if(HOSTED)
  string(APPEND POLICY "; img-src 'self'; manifest-src 'self'; worker-src 'self'; connect-src 'self'")
  set(HOSTED_HEAD [[<link rel="manifest" href="manifest.webmanifest">
<link rel="icon" href="icon.svg" type="image/svg+xml">
<link rel="icon" href="icon-192.png" sizes="192x192" type="image/png">
<link rel="apple-touch-icon" href="apple-touch-icon.png">
]])
else()
  set(HOSTED_HEAD "")
endif()
string(APPEND POLICY "; base-uri 'none'; form-action 'none'")

# The program, gzip-compressed: in the single page in base93; beside the
# hosted page as a file of its own (PROGRAM_FILE), which its script fetches
# and its worker keeps, so that the page itself is small and shows at once
# on a slow network.
if(HOSTED)
  execute_process(COMMAND ${ZOPFLI} -c ${PROGRAM}
    OUTPUT_FILE ${PROGRAM_FILE} COMMAND_ERROR_IS_FATAL ANY)
else()
  execute_process(COMMAND ${ZOPFLI} -c ${PROGRAM}
    COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/pack.mjs
    OUTPUT_VARIABLE PROGRAM COMMAND_ERROR_IS_FATAL ANY)
endif()

file(READ ${TUBES} TUBES)
# The page's texts: the bundle, compressed as the program is, and English
# written into the HTML (the page's text until its script has chosen). The
# hosted page holds only the list of languages and fetches its language's
# messages (messages-CODE.json beside it), which its worker keeps: every
# byte of the page itself delays its first paint on a slow network.
file(READ ${MESSAGES} bundle)
set(full_bundle "${bundle}")
if(HOSTED)
  string(JSON count LENGTH "${bundle}" languages)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON bundle REMOVE "${bundle}" languages ${i} texts)
  endforeach()
  string(JSON bundle REMOVE "${bundle}" keys)
  file(WRITE ${PAGE}.messages "${bundle}")
  set(MESSAGES ${PAGE}.messages)
endif()
execute_process(COMMAND ${ZOPFLI} -c ${MESSAGES}
  COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/pack.mjs
  OUTPUT_VARIABLE MESSAGES_PACKED COMMAND_ERROR_IS_FATAL ANY)
if(HOSTED)
  file(REMOVE ${PAGE}.messages)
endif()
# English's texts by key (english_KEY).
string(JSON count LENGTH "${full_bundle}" keys)
math(EXPR last "${count} - 1")
string(JSON english_texts GET "${full_bundle}" languages 0 texts)
foreach(i RANGE ${last})
  string(JSON key GET "${full_bundle}" keys ${i})
  string(JSON english_${key} GET "${english_texts}" ${i})
endforeach()
string(JSON program GET "${full_bundle}" program)
# An English message as HTML text, its placeholders filled; with BOXED,
# each of the program's words in its box of one line, as the script writes it.
function(english key result)
  string(ASCII 1 open)
  string(ASCII 2 close)
  set(text "${english_${key}}")
  string(REPLACE "{version}" "${PROJECT_VERSION}" text "${text}")
  string(JSON count LENGTH "${program}")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON word MEMBER "${program}" ${i})
    string(JSON value GET "${program}" "${word}")
    if(ARGN STREQUAL "BOXED")
      string(REPLACE "{${word}}" "${open}${value}${close}" text "${text}")
    else()
      string(REPLACE "{${word}}" "${value}" text "${text}")
    endif()
  endforeach()
  html_text("${text}" text)
  string(REPLACE "${open}" "<span class=\"program-word\">" text "${text}")
  string(REPLACE "${close}" "</span>" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
english(page.title TITLE)
english(page.description DESCRIPTION)
file(READ ${TEMPLATE} template)
if(HOSTED)
  string(REPLACE [[<script type="application/gzip;encoding=base93" id="program">
@PROGRAM@
</script>
]] "" template "${template}")
  if(template MATCHES [[@PROGRAM@]])
    message(FATAL_ERROR "${TEMPLATE}: the program's element is not as the hosted page leaves it out")
  endif()
endif()
string(REGEX MATCHALL "data-message(-label)?=\"[a-zA-Z.]+\"" marks "${template}")
foreach(mark IN LISTS marks)
  string(REGEX REPLACE ".*=\"(.*)\"" "\\1" key "${mark}")
  english(${key} text)
  if(mark MATCHES "^data-message-label")
    string(REPLACE "aria-label=\"\" ${mark}" "aria-label=\"${text}\" ${mark}" template "${template}")
  else()
    english(${key} text BOXED)
    string(REPLACE "${mark}></" "${mark}>${text}</" template "${template}")
  endif()
endforeach()
string(JSON count LENGTH "${bundle}" languages)
math(EXPR last "${count} - 1")
set(LANGUAGE_OPTIONS "")
foreach(i RANGE ${last})
  string(JSON code GET "${bundle}" languages ${i} code)
  string(JSON name GET "${bundle}" languages ${i} name)
  string(APPEND LANGUAGE_OPTIONS "<option value=\"${code}\" lang=\"${code}\">${name}</option>")
endforeach()
set(MESSAGES "${MESSAGES_PACKED}")

file(READ ${LICENSE} LICENSE)
string(STRIP "${LICENSE}" LICENSE)

string(CONFIGURE "${template}" page @ONLY)
file(WRITE ${PAGE} "${page}")
