# Cross toolchain for the tested 64-bit build (runs under wine64).
set(VYN_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
