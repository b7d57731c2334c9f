# Writes the service worker from TEMPLATE to OUTPUT, its cache named after
# PROJECT_VERSION and the SHA-256 of the FILES it keeps.
set(contents "")
foreach(file IN LISTS FILES)
  file(SHA256 ${file} digest)
  string(APPEND contents "${digest}\n")
endforeach()
string(SHA256 digest "${contents}")
string(SUBSTRING "${digest}" 0 16 digest)
set(CACHE_VERSION "${PROJECT_VERSION}-${digest}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
