# The library as a package: the user-interface library and the joystick module
# (rflib), the Linux platform they run on (pc_common, pc_host, pc_sticks,
# pc_tty, pc_terminal), their headers in the layout the code includes them by
# ("ui/menu.h", "platform/platform.h"), and a package configuration, so that
# another program says
#
#     find_package(RuneForgeUI CONFIG REQUIRED)
#     target_link_libraries(my_program PRIVATE rf::ui)
#
# or, outside CMake, `pkg-config --cflags --libs runeforge-ui`.
#
# The utility's own modules, rfdialog and the test machinery are not part of
# it: this is the install component "development" (the programs are
# "programs", RfDebian.cmake).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The one target a program links: the modules and pc_start on the terminal.
# It names every platform library, so that it stays whole however those link
# one another.
add_library(rf_ui INTERFACE)
target_link_libraries(rf_ui INTERFACE rflib pc_terminal pc_tty pc_host pc_sticks pc_common)
set_target_properties(rf_ui PROPERTIES EXPORT_NAME ui)
add_library(rf::ui ALIAS rf_ui)

set(_rf_package_libraries rflib pc_common pc_host pc_sticks pc_tty pc_terminal)
# Installed beside other libraries, the platform's archives say whose they are.
foreach(_lib pc_common pc_host pc_sticks pc_tty pc_terminal)
  set_target_properties(${_lib} PROPERTIES OUTPUT_NAME rf_${_lib})
endforeach()

set(_rf_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/RuneForgeUI)
install(TARGETS rf_ui ${_rf_package_libraries} EXPORT RuneForgeUITargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT RuneForgeUITargets NAMESPACE rf:: DESTINATION ${_rf_config_dir} COMPONENT development)

set(_src ${PROJECT_SOURCE_DIR}/src)
install(DIRECTORY ${_src}/screen ${_src}/mouse ${_src}/ui ${_src}/joystick
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${_src}/platform
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development FILES_MATCHING PATTERN "*.h" PATTERN "dos" EXCLUDE PATTERN "web" EXCLUDE)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/RuneForgeUIConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/RuneForgeUIConfig.cmake INSTALL_DESTINATION ${_rf_config_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/RuneForgeUIConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/RuneForgeUIConfig.cmake
  ${CMAKE_BINARY_DIR}/package/RuneForgeUIConfigVersion.cmake DESTINATION ${_rf_config_dir} COMPONENT development)

# The same for pkg-config.  The prefix is the one installed to (cmake
# --install --prefix, or CPack's), so it is written when installing; the
# archives' order is the order they use one another in.
foreach(_dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_dir}}")
    set(RF_PC_${_dir} "${CMAKE_INSTALL_${_dir}}")
  else()
    set(RF_PC_${_dir} "\${prefix}/${CMAKE_INSTALL_${_dir}}")
  endif()
endforeach()
set(RF_PC_PREFIX "@RF_PC_PREFIX@")
configure_file(${CMAKE_CURRENT_LIST_DIR}/runeforge-ui.pc.in ${CMAKE_BINARY_DIR}/package/runeforge-ui.pc.in @ONLY)
install(CODE "
  set(RF_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_BINARY_DIR}/package/runeforge-ui.pc.in\" \"${CMAKE_BINARY_DIR}/package/runeforge-ui.pc\" @ONLY)
" COMPONENT development)
install(FILES ${CMAKE_BINARY_DIR}/package/runeforge-ui.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
