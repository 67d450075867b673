# Helpers every subsystem folder uses.
include(GoogleTest)

# All executables land in <build>/bin so tests find each other (stand-ins,
# tools) by a path relative to their own module.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# vyn_add_library(name SOURCES ... DEPS ...): a static library of one subsystem.
function(vyn_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# vyn_add_test(name SOURCES ... DEPS ... [LABELS ...] [FIXTURES ...]
#              [RESOURCE_LOCK ...]): one GoogleTest executable, each case its
# own ctest test, run under Wine by the emulator wrapper. Discovery happens
# when ctest runs, so building never starts Wine. FIXTURES names ctest
# fixtures every case requires (e.g. the API stand-in, "api_standin"). Cases
# that share machine-wide state (registry keys, shell folders) name it in
# RESOURCE_LOCK so a parallel ctest runs them one at a time.
function(vyn_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS;FIXTURES;RESOURCE_LOCK" ${ARGN})
  # The tool manifest makes the version query report the real Windows version.
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/test/test_manifest.rc)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}
                             ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/resources)
  target_link_libraries(${name} PRIVATE ${A_DEPS} vyn_test_main)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(props TIMEOUT 120)
    if(A_LABELS)
      list(APPEND props LABELS "${A_LABELS}")
    endif()
    if(A_FIXTURES)
      list(APPEND props FIXTURES_REQUIRED "${A_FIXTURES}")
    endif()
    if(A_RESOURCE_LOCK)
      list(APPEND props RESOURCE_LOCK "${A_RESOURCE_LOCK}")
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ${props})
  endif()
endfunction()

# vyn_add_version_resource(target NAME name DESCRIPTION text): a version block
# carrying the project version, compiled into |target|.
function(vyn_add_version_resource target)
  cmake_parse_arguments(A "" "NAME;DESCRIPTION" "" ${ARGN})
  set(V_MAJOR ${PROJECT_VERSION_MAJOR})
  set(V_MINOR ${PROJECT_VERSION_MINOR})
  set(V_PATCH ${PROJECT_VERSION_PATCH})
  set(V_TWEAK ${PROJECT_VERSION_TWEAK})
  set(V_NAME ${A_NAME})
  set(V_DESCRIPTION ${A_DESCRIPTION})
  set(rc ${CMAKE_BINARY_DIR}/gen/${target}_version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/src/resources/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# Shipped executables carry no symbols. vyn_split_debug_info(target) moves
# them into <name>.debug beside the executable (kept with the build: crash
# dumps from users are read against it) and leaves a .gnu_debuglink naming
# that file, so debuggers find it. VYN_OBJCOPY is the target's objcopy.
find_program(VYN_OBJCOPY NAMES ${CMAKE_SYSTEM_PROCESSOR}-objcopy REQUIRED)
function(vyn_split_debug_info target)
  set(exe $<TARGET_FILE:${target}>)
  set(dbg $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${VYN_DATED} ${VYN_OBJCOPY} --only-keep-debug ${exe} ${dbg}
    COMMAND ${VYN_DATED} ${VYN_OBJCOPY} --strip-all --add-gnu-debuglink=${dbg} ${exe}
    COMMENT "Splitting the debug symbols of ${target} into its .debug file"
    VERBATIM)
endfunction()
