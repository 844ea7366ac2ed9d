# What `cmake --install` puts down beside the library (RfPackage.cmake), and
# the two Debian packages CPack makes of one build:
#   runeforge-joystick   the programs of RF_PROGRAMS in bin/, their manual
#                        pages in share/man/man1/ (component "programs")
#   libruneforge-ui-dev  the library, its headers and its CMake package
#                        (component "development"); it needs none of the
#                        programs
# Each package carries the licence as its copyright file and a changelog in
# share/doc/<package>/.  `cpack -G DEB` in the build folder writes them; the
# version is project()'s, the dependencies come from dpkg-shlibdeps.
include(GNUInstallDirs)

install(TARGETS ${RF_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

# Manual pages and changelogs go compressed, as Debian has them; man reads
# them so under any prefix.
find_program(RF_GZIP gzip REQUIRED)
set(_rf_doc ${CMAKE_BINARY_DIR}/doc)
set(_rf_pages)
foreach(_program ${RF_PROGRAMS})
  set(_page ${_rf_doc}/${_program}.1.gz)
  add_custom_command(OUTPUT ${_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_rf_doc}
    COMMAND ${RF_GZIP} -9nc ${PROJECT_SOURCE_DIR}/man/${_program}.1 > ${_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${_program}.1 VERBATIM)
  list(APPEND _rf_pages ${_page})
endforeach()
add_custom_command(OUTPUT ${_rf_doc}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_rf_doc}
  COMMAND ${RF_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${_rf_doc}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(rf_manual_pages ALL DEPENDS ${_rf_pages} ${_rf_doc}/changelog.gz)
install(FILES ${_rf_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)

# The copyright file: the licence in Debian's machine-readable form.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _rf_license)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" _rf_license_terms "${_rf_license}")
set(_rf_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n" "\n.\n" _rf_license_terms "${_rf_license_terms}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" _rf_license_terms " ${_rf_license_terms}")
file(WRITE ${_rf_doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: runeforge-joystick

Files: *
Copyright: ${_rf_holder}
License: Expat

License: Expat
${_rf_license_terms}")
foreach(_component_package programs:${RF_DEB_PROGRAMS} development:${RF_DEB_DEVELOPMENT})
  string(REPLACE ":" ";" _pair ${_component_package})
  list(GET _pair 0 _component)
  list(GET _pair 1 _package)
  install(FILES ${_rf_doc}/copyright ${_rf_doc}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package} COMPONENT ${_component})
endforeach()
# The development package's README: what it holds and how a program builds on it.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/DEV-README RENAME README
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${RF_DEB_DEVELOPMENT} COMPONENT development)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME runeforge-joystick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Rune-Forge joystick suite's authors")
# The project has no address of its own yet: whoever publishes the packages
# sets theirs.
set(RF_DEB_MAINTAINER "the Rune-Forge joystick suite's authors <authors@runeforge-joystick.invalid>"
  CACHE STRING "Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT "${RF_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RF_DEB_MAINTAINER}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${RF_DEB_PROGRAMS})
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
# Real pads are read through SDL2, loaded only when a program asks for one.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "libsdl2-2.0-0")
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
"joystick test and calibration on the 80x25 text screen
The Rune-Forge joystick suite in a terminal: the shell rf with its
utilities menu, the live joystick test joytest (the direction of the
stick, its X and Y counts and two buttons) and the joystick setup
joysetup, which calibrates the stick into runeforg.opt in the current
folder; the joystick report joystat, which measures either stick's rest,
reach and circularity; rfdialog runs the suite's dialogs from shell
scripts.  A USB pad
through SDL2, a Linux joystick device or a built-in demo stick.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${RF_DEB_DEVELOPMENT})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# Static archives: what a program links against them comes from these.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libncurses-dev")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "libsdl2-2.0-0")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
"text-mode user-interface library and joystick module (development)
Static libraries, headers and the CMake package RuneForgeUI of the
Rune-Forge joystick suite: screen primitives, mouse layer, pop-up windows,
message box, line input, menus, file selector and file dialogs on the
80x25 text screen, the joystick module, and the Linux terminal platform
they run on.  A program links rf::ui and starts through pc_start.")
include(CPack)

# For the release's tests (tests/package/release_test.sh): the version, the
# programs packaged and those in the DOS archive.
file(WRITE ${CMAKE_BINARY_DIR}/release-info.txt "${PROJECT_VERSION}\n${RF_PROGRAMS}\n${RF_DOS_PROGRAMS}\n")
