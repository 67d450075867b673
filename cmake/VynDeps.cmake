# Third-party libraries, prebuilt by scripts/build-deps into VYN_DEPS_PREFIX.
if(NOT VYN_DEPS_PREFIX OR NOT EXISTS ${VYN_DEPS_PREFIX}/lib)
  message(FATAL_ERROR "VYN_DEPS_PREFIX is not set to a built dependency prefix; run scripts/build-deps")
endif()
list(APPEND CMAKE_PREFIX_PATH ${VYN_DEPS_PREFIX})

find_package(jsoncpp CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
find_package(CURL CONFIG REQUIRED)
set(ZLIB_USE_STATIC_LIBS ON)  # libz.a: no zlib1.dll beside the executables
find_package(ZLIB REQUIRED)

function(vyn_import_static name lib incdir)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION ${VYN_DEPS_PREFIX}/lib/${lib}
    INTERFACE_INCLUDE_DIRECTORIES ${VYN_DEPS_PREFIX}/include/${incdir})
endfunction()

vyn_import_static(vyn::tinyxml libtinyxml.a tinyxml)
set_property(TARGET vyn::tinyxml PROPERTY INTERFACE_COMPILE_DEFINITIONS TIXML_USE_STL)
vyn_import_static(vyn::lzmasdk liblzmasdk.a lzma)
set_property(TARGET vyn::lzmasdk PROPERTY INTERFACE_COMPILE_DEFINITIONS Z7_PPMD_SUPPORT)
vyn_import_static(vyn::minizip libminizip.a minizip)
set_property(TARGET vyn::minizip PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
set_property(TARGET vyn::minizip PROPERTY INTERFACE_COMPILE_DEFINITIONS NOUNCRYPT)

if(TARGET jsoncpp_static)
  add_library(vyn::jsoncpp ALIAS jsoncpp_static)
else()
  add_library(vyn::jsoncpp ALIAS jsoncpp_lib)
endif()

# 7-Zip's own command-line tool, built from the same 7-Zip sources.
set(VYN_7ZA_EXE ${VYN_DEPS_PREFIX}/bin/7za.exe)
