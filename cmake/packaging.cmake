# cpack -G DEB (Linux release build) and cpack -G ZIP (Windows build). The
# maintainer is whoever distributes the package.
set(VALTHORNIQUEMAR_MAINTAINER "VALTHORNIQUEMAR packagers <packages@example.invalid>"
  CACHE STRING "Maintainer and contact of the packages")

set(CPACK_PACKAGE_NAME valthorniquemar)
set(CPACK_PACKAGE_VENDOR "VALTHORNIQUEMAR")
set(CPACK_PACKAGE_CONTACT "${VALTHORNIQUEMAR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VALTHORNIQUEMAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The summary is the first line; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Asks for a tube's plate voltage (V) and plate dissipation (W) and prints the
maximum plate current (mA) that the dissipation allows at that voltage,
together with the currents at 10 % to 90 % of it, for setting the idle
current of the output tubes of a tube amplifier.")
if(NOT CMAKE_CROSSCOMPILING)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

if(WIN32)
  set(CPACK_SYSTEM_NAME win64)
endif()

include(CPack)
