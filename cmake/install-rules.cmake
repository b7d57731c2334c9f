# Linux: bin/valthorniquemar and its manual page (the Debian package adds its
# own copyright file). Windows: the .exe, the users' README and the licence
# side by side, as a user unpacks them.
include(GNUInstallDirs)
if(WIN32)
  install(TARGETS valthorniquemar RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/README.txt DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
else()
  install(TARGETS valthorniquemar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/valthorniquemar.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
