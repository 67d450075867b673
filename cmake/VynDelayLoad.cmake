# Delay-loaded Windows DLLs. A DLL bound when the program starts is looked up
# in the program's own folder first, before any code of ours has run: an
# installer started from a download folder would load a "version.dll" that
# waits there. Delay-loaded, each DLL is loaded by the first call into it,
# after the entry has limited the search to the system folder (and a program
# that never calls into a DLL never loads it: Wine's desktop process is not
# started by a tool run that draws nothing).
#
# The delay libraries stand in for MinGW's import libraries of the same names
# (-L ahead of the system folder), made once per build tree by
# delay_load/make_delay_lib.sh. Left bound at start: kernel32, advapi32 and
# msvcrt, known DLLs on every Windows version (always from the system folder).
set(VYN_DELAY_LOAD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/delay_load)
set(VYN_DELAYED_DLLS comctl32 gdiplus wininet crypt32 bcrypt ole32 oleaut32 msimg32 winmm
    iphlpapi version shlwapi ws2_32 gdi32 user32 winspool comdlg32 shell32 uxtheme imm32
    dbghelp secur32 userenv wintrust psapi normaliz oleacc)
set(VYN_START_DLLS kernel32.dll advapi32.dll msvcrt.dll)

function(vyn_make_delay_libs)
  if(TARGET vyn_delay_libs)
    return()
  endif()
  set(delay_dir ${CMAKE_BINARY_DIR}/delayimp)
  set(delay_libs)
  foreach(dll ${VYN_DELAYED_DLLS})
    find_library(VYN_IMPLIB_${dll} NAMES lib${dll}.a NO_CMAKE_ENVIRONMENT_PATH NO_SYSTEM_ENVIRONMENT_PATH)
    if(NOT VYN_IMPLIB_${dll})
      continue()
    endif()
    if(dll STREQUAL "winspool")
      set(dll_file winspool.drv)
    else()
      set(dll_file ${dll}.dll)
    endif()
    add_custom_command(OUTPUT ${delay_dir}/lib${dll}.a
      COMMAND sh ${VYN_DELAY_LOAD_SCRIPTS}/make_delay_lib.sh ${CMAKE_NM} ${CMAKE_DLLTOOL}
              ${CMAKE_AR} ${VYN_IMPLIB_${dll}} ${dll_file} ${delay_dir}/lib${dll}.a
      DEPENDS ${VYN_DELAY_LOAD_SCRIPTS}/make_delay_lib.sh ${VYN_IMPLIB_${dll}}
      VERBATIM)
    list(APPEND delay_libs ${delay_dir}/lib${dll}.a)
  endforeach()
  add_custom_target(vyn_delay_libs DEPENDS ${delay_libs})
  set_property(GLOBAL PROPERTY VYN_DELAY_LIB_FILES ${delay_libs})
  set_property(GLOBAL PROPERTY VYN_DELAY_LIB_DIR ${delay_dir})
endfunction()

# Links |target| against the delay libraries and adds the packaging check
# packaging.<target>.start_imports: only VYN_START_DLLS are bound at start.
function(vyn_delay_load target)
  vyn_make_delay_libs()
  get_property(delay_libs GLOBAL PROPERTY VYN_DELAY_LIB_FILES)
  get_property(delay_dir GLOBAL PROPERTY VYN_DELAY_LIB_DIR)
  add_dependencies(${target} vyn_delay_libs)
  target_link_options(${target} PRIVATE -L${delay_dir})
  # A delay library that changes relinks the program.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${delay_libs})
  add_test(NAME packaging.${target}.start_imports
           COMMAND sh ${VYN_DELAY_LOAD_SCRIPTS}/check_start_imports.sh ${CMAKE_OBJDUMP}
                   $<TARGET_FILE:${target}> ${VYN_START_DLLS})
endfunction()
