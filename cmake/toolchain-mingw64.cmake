# Cross-build for 64-bit Windows with Debian's mingw-w64, tests run under Wine.
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
#         -DMIRUT_BUILD_APP=OFF -DMIRUT_BUILD_BENCH=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MIRUT_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Target triple of the mingw-w64 tools")
# The POSIX thread model: with the win32 one, GCC 12's library has no std::mutex, which
# GoogleTest needs. Debian installs both; the plain names point at the win32 one by default.
find_program(MIRUT_MINGW_CC NAMES ${MIRUT_MINGW_PREFIX}-gcc-posix ${MIRUT_MINGW_PREFIX}-gcc)
find_program(MIRUT_MINGW_CXX NAMES ${MIRUT_MINGW_PREFIX}-g++-posix ${MIRUT_MINGW_PREFIX}-g++)
if(NOT MIRUT_MINGW_CC OR NOT MIRUT_MINGW_CXX)
  message(FATAL_ERROR "mingw-w64 not found: install g++-mingw-w64-x86-64 (bash tools/setup.sh test)")
endif()
set(CMAKE_C_COMPILER ${MIRUT_MINGW_CC})
set(CMAKE_CXX_COMPILER ${MIRUT_MINGW_CXX})
set(CMAKE_RC_COMPILER ${MIRUT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MIRUT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: no libgcc, libstdc++ or winpthread DLLs to ship or to find under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the .exe files through this wrapper (Wine, headless).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
