# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, in its POSIX threads flavour, which gives
# the standard library's threads, mutexes and condition variables.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingwTriple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingwTriple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingwTriple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingwTriple}-windres)

# Libraries and headers come from the cross tree alone; programs run during the build from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${mingwTriple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under Wine: CTest starts each through it (by tools/wine-run.sh, which keeps
# CTest from waiting on Wine's desktop process), and GoogleTest's discovery lists the tests through it
# too. Whoever runs them sets up the Wine prefix (tools/wine.sh does, for ./test).
find_program(wineProgram wine)
if(wineProgram)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
endif()
