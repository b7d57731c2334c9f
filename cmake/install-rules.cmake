# Linux: bin/valthorniquemar and its manual page. Windows: the .exe and the
# README side by side, as a user unpacks them.
include(GNUInstallDirs)
if(WIN32)
  install(TARGETS valthorniquemar RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
else()
  install(TARGETS valthorniquemar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/valthorniquemar.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
