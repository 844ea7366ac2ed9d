# Real-mode DOS with the host's own g++: 16-bit code (-m16) for an i386,
# freestanding, linked into one 64 KB segment and written out as a .COM
# image.  The C headers the modules use come from src/platform/dos/include
# (string.h, stdio.h, stdlib.h) and from GCC's own directory (stdint.h,
# stdarg.h, stddef.h); no header of the build machine's C library is seen.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

find_program(RF_DOS_GXX NAMES g++-12 g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${RF_DOS_GXX})

# The compiler checks cannot link a program without the start-up code.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(RF_TARGET_DOS ON CACHE BOOL "Build the real-mode DOS program" FORCE)

execute_process(COMMAND ${RF_DOS_GXX} -print-file-name=include
  OUTPUT_VARIABLE RF_DOS_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)

set(_rf_dos_flags "-m16 -march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables -mno-mmx -mno-sse -nostdinc")
set(CMAKE_CXX_FLAGS_INIT "${_rf_dos_flags} -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -Wl,--build-id=none -Wl,-z,noexecstack -Wl,--no-warn-rwx-segments")
