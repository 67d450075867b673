# Shared part of the MinGW-w64 toolchain files. Expects VYN_TRIPLET.
# The -posix thread model is required: std::thread/std::mutex (and GoogleTest)
# do not exist with the win32 model.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VYN_TRIPLET})
set(CMAKE_C_COMPILER ${VYN_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VYN_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VYN_TRIPLET}-windres)
set(CMAKE_AR ${VYN_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VYN_TRIPLET}-ranlib CACHE FILEPATH "")
# Static runtime: no libstdc++/libgcc/winpthread DLL beside the executables.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${VYN_TRIPLET})
if(DEFINED ENV{VYN_DEPS_PREFIX})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{VYN_DEPS_PREFIX})
endif()
if(VYN_DEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VYN_DEPS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
