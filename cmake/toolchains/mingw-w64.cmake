# Cross-building the Windows programs on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake --preset windows
# The programs are linked statically, the C and C++ runtimes included, so that an exe
# needs nothing beyond what every Windows has (KERNEL32, msvcrt). Built tests run under
# Wine through cmake/toolchains/wine-run, which ctest uses as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VERNISEL_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix flavour: its libstdc++ has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${VERNISEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VERNISEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VERNISEL_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross tree only; programs run at build time
# (gzip, python) are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${VERNISEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run")
