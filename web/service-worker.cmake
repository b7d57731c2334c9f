# Writes the service worker from TEMPLATE to OUTPUT: it keeps the FILES (the
# page's folder: the page and all it links), its cache named after
# PROJECT_VERSION and the SHA-256 of them.
set(contents "")
set(names "")
foreach(file IN LISTS FILES)
  file(SHA256 ${file} digest)
  string(APPEND contents "${digest}\n")
  cmake_path(GET file FILENAME name)
  list(APPEND names ${name})
endforeach()
string(SHA256 digest "${contents}")
string(SUBSTRING "${digest}" 0 16 digest)
set(CACHE_VERSION "${PROJECT_VERSION}-${digest}")
list(JOIN names " " KEPT)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
