# Cross toolchain for the shipped 32-bit build. These machines cannot execute
# 32-bit code, so this build is compiled and linked but never run here.
set(VYN_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
