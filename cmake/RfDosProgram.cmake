# rf_dos_program(<name> OUTPUT <file> SOURCES <src>... [HEAP <bytes>]
#                [STACK <bytes>] [IMAGE_BUDGET <bytes>] [MEMORY_BUDGET <bytes>])
#
# Links the sources with the DOS start-up and runtime into a .COM image
# named <file> in the build directory.  Every source is linked whole: nothing
# unused is dropped.  After each link the image size and the memory the
# program takes when it runs (image, BSS, heap and stack) are printed, and
# the build fails when either passes its budget.
function(rf_dos_program name)
  cmake_parse_arguments(P "" "OUTPUT;HEAP;STACK;IMAGE_BUDGET;MEMORY_BUDGET" "SOURCES" ${ARGN})
  if(NOT P_HEAP)
    set(P_HEAP 256)
  endif()
  if(NOT P_STACK)
    set(P_STACK 4096)
  endif()
  if(NOT P_IMAGE_BUDGET)
    set(P_IMAGE_BUDGET 65000)
  endif()
  if(NOT P_MEMORY_BUDGET)
    set(P_MEMORY_BUDGET 65520)
  endif()
  # Assembly sources go through g++ too, which assembles a .S file as such;
  # that spares the build a second language.
  foreach(src ${P_SOURCES})
    if(src MATCHES "\\.S$")
      set_source_files_properties(${src} PROPERTIES LANGUAGE CXX COMPILE_OPTIONS "-x;assembler-with-cpp")
    endif()
  endforeach()
  add_executable(${name} ${P_SOURCES} $<TARGET_OBJECTS:rf_dos_runtime>)
  set_target_properties(${name} PROPERTIES SUFFIX ".elf")
  target_link_libraries(${name} PRIVATE rf_dos_env)
  target_link_options(${name} PRIVATE
    -T ${RF_DOS_LINKER_SCRIPT}
    -Wl,--defsym=RF_HEAP_SIZE=${P_HEAP}
    -Wl,--defsym=RF_STACK_SIZE=${P_STACK}
    -Wl,-Map=$<TARGET_FILE_DIR:${name}>/${name}.map)
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${RF_DOS_LINKER_SCRIPT})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${P_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DELF=$<TARGET_FILE:${name}> -DIMAGE=${CMAKE_BINARY_DIR}/${P_OUTPUT}
            -DNM=${CMAKE_NM} -DIMAGE_BUDGET=${P_IMAGE_BUDGET} -DMEMORY_BUDGET=${P_MEMORY_BUDGET}
            -P ${PROJECT_SOURCE_DIR}/cmake/RfDosSize.cmake
    # Named, so that what is made from the image (the archive) knows the
    # link is what makes it, in a build from nothing too.
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${P_OUTPUT}
    VERBATIM)
endfunction()
