# Linux: bin/valthorniquemar and its manual page (the Debian package adds its
# own copyright file and users' guide). Windows: the .exe, the Windows users'
# guide and the licence side by side, as a user unpacks them.
include(GNUInstallDirs)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/users-guide.cmake)
  users_guide(windows ${PROJECT_SOURCE_DIR}/doc/README.txt
    ${PROJECT_BINARY_DIR}/README.txt CRLF)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/doc/README.txt)
  install(TARGETS valthorniquemar RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
else()
  install(TARGETS valthorniquemar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/valthorniquemar.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
