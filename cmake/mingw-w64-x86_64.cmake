# mingw-w64-x86_64.cmake: cross-builds the Windows programs (64-bit, MinGW-w64 with POSIX threads, as
# Debian's g++-mingw-w64-x86-64-posix installs it) on a Linux machine; scripts/build-windows.sh uses it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORPANE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORPANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORPANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VORPANE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VORPANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each program needs only the system's own DLLs: the compiler's runtime and winpthreads are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
