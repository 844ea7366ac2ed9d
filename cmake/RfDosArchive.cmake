# The DOS archive RUNEFORG.ZIP: the suite's DOS programs (RF_DOS_PROGRAMS,
# NAME.EXE of each program of RF_PROGRAMS that is not Linux-only) and README.TXT, the text of
# packaging/README.TXT with DOS line ends.  Written into the dos build folder
# when Debian's zip is there.
#
# With -P: writes README.TXT (IN, OUT, VERSION, YEAR given with -D).
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  file(READ ${IN} _text)
  string(CONFIGURE "${_text}" _text @ONLY)
  string(REPLACE "\r\n" "\n" _text "${_text}")
  string(REPLACE "\n" "\r\n" _text "${_text}")
  file(WRITE ${OUT} "${_text}")
  return()
endif()

function(rf_dos_archive)
  find_program(RF_ZIP zip)
  if(NOT RF_ZIP)
    message(STATUS "zip (Debian package zip) not found: no RUNEFORG.ZIP")
    return()
  endif()
  set(_stage ${CMAKE_BINARY_DIR}/archive)
  set(_files ${_stage}/README.TXT)
  foreach(_name ${RF_DOS_PROGRAMS})
    list(APPEND _files ${CMAKE_BINARY_DIR}/${_name})
  endforeach()
  set(_readme_in ${PROJECT_SOURCE_DIR}/packaging/README.TXT)
  add_custom_command(OUTPUT ${_stage}/README.TXT
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage}
    COMMAND ${CMAKE_COMMAND} -DIN=${_readme_in} -DOUT=${_stage}/README.TXT -DVERSION=${PROJECT_VERSION}
            -DYEAR=${RF_COPYRIGHT_YEAR} -P ${PROJECT_SOURCE_DIR}/cmake/RfDosArchive.cmake
    DEPENDS ${_readme_in} ${PROJECT_SOURCE_DIR}/cmake/RfDosArchive.cmake VERBATIM)
  # Made afresh each time, so nothing of an older archive stays in it; -X
  # leaves out Unix attributes, -D directory entries, -j the folders.
  set(_zip ${CMAKE_BINARY_DIR}/RUNEFORG.ZIP)
  add_custom_command(OUTPUT ${_zip}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${_zip}
    COMMAND ${RF_ZIP} -q -X -D -j ${_zip} ${_files}
    DEPENDS ${_files} VERBATIM)
  add_custom_target(dos_archive ALL DEPENDS ${_zip})
endfunction()
