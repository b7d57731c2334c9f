# Writes PAGE from TEMPLATE with STYLE and the SCRIPTS joined into one (both
# without comments or indentation), the
# list of output tubes (TUBES, checked by tubes.cmake) as a data block,
# PROGRAM gzip-compressed (by ZOPFLI) in base64, and the LICENSE in a comment; the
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

# The style and the scripts as the page holds them: without their comments
# (the sources' own, whole lines of "//" in the scripts), indentation and
# empty lines; every line of code as it is.
file(READ ${STYLE} STYLE)
string(CONFIGURE "${STYLE}" STYLE @ONLY)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" STYLE "${STYLE}")
string(REGEX REPLACE "\n[ \t]*" "\n" STYLE "\n${STYLE}")
string(REGEX REPLACE "\n\n+" "\n" STYLE "${STYLE}")
string(STRIP "${STYLE}" STYLE)
set(SCRIPT "")
foreach(script IN LISTS SCRIPTS)
  file(READ ${script} text)
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
  string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
  string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  string(APPEND SCRIPT "${text}")
endforeach()
string(STRIP "${SCRIPT}" SCRIPT)
policy_hash("${STYLE}" STYLE_HASH)
policy_hash("${SCRIPT}" SCRIPT_HASH)

set(POLICY "default-src 'none'; script-src ${SCRIPT_HASH} 'wasm-unsafe-eval'; style-src ${STYLE_HASH}")
if(HOSTED)
  string(APPEND POLICY "; img-src 'self'; manifest-src 'self'; worker-src 'self'")
  set(HOSTED_HEAD [[<link rel="manifest" href="manifest.webmanifest">
<link rel="icon" href="icon.svg" type="image/svg+xml">
<link rel="icon" href="icon-192.png" sizes="192x192" type="image/png">
<link rel="apple-touch-icon" href="apple-touch-icon.png">
]])
else()
  set(HOSTED_HEAD "")
endif()
string(APPEND POLICY "; base-uri 'none'; form-action 'none'")

execute_process(COMMAND ${ZOPFLI} -c ${PROGRAM}
  COMMAND basenc --base64 -w0
  OUTPUT_VARIABLE PROGRAM COMMAND_ERROR_IS_FATAL ANY)

file(READ ${TUBES} TUBES)

file(READ ${LICENSE} LICENSE)
string(STRIP "${LICENSE}" LICENSE)

configure_file(${TEMPLATE} ${PAGE} @ONLY)
