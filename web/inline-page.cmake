# Writes PAGE from TEMPLATE with STYLE, the SCRIPTS joined into one,
# PROGRAM gzip-compressed in base64, and the LICENSE in a comment; the
# Content-Security-Policy names the style and the script by their SHA-256.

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

file(READ ${STYLE} STYLE)
set(SCRIPT "")
foreach(script IN LISTS SCRIPTS)
  file(READ ${script} text)
  string(APPEND SCRIPT "${text}")
endforeach()
policy_hash("${STYLE}" STYLE_HASH)
policy_hash("${SCRIPT}" SCRIPT_HASH)

execute_process(COMMAND gzip -9nc ${PROGRAM}
  COMMAND basenc --base64 -w0
  OUTPUT_VARIABLE PROGRAM COMMAND_ERROR_IS_FATAL ANY)

file(READ ${LICENSE} LICENSE)
string(STRIP "${LICENSE}" LICENSE)

configure_file(${TEMPLATE} ${PAGE} @ONLY)
