# Cross-build for 64-bit Windows with Debian's mingw-w64, tests run under Wine.
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
#         -DMIRUT_BUILD_APP=OFF -DMIRUT_BUILD_BENCH=OFF
# With the application, a Qt built for Windows (tools/qt-windows.sh) is given as the prefix:
#   ... -DCMAKE_PREFIX_PATH=<that Qt> -DMIRUT_BUILD_APP=ON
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
# A Qt for Windows given by CMAKE_PREFIX_PATH lies outside the mingw root; packages are searched
# only below the roots, so its prefix is a root too. Its moc, rcc and uic are the host's own Qt
# of the same version.
foreach(mirut_prefix IN LISTS CMAKE_PREFIX_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH ${mirut_prefix})
endforeach()
if(CMAKE_PREFIX_PATH AND NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "Prefix of the host's Qt, whose tools build for the target")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No link time in the PE header, so that one commit links to the same bytes at any time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")

# Self-contained executables: no libgcc, libstdc++ or winpthread DLLs to ship or to find under Wine.
# Programs linked with Qt's DLLs use the runtime DLLs those import instead, so that one copy of
# the C++ runtime serves the whole process.
option(MIRUT_MINGW_STATIC "Link the C and C++ runtimes into each executable" ON)
if(MIRUT_MINGW_STATIC)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -static")
endif()

# ctest runs the .exe files through this wrapper (Wine, headless).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
