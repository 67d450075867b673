# The demo product VynPack.exe carries: built at build time from the
# stand-ins, the carried 7za.exe, the payload-free installer (VynPackBare.exe,
# the product's own bin\VynPack.exe copy) and the data files here, packed by
# real 7-Zip. Outputs in <build>/demo_payload (see make_demo_payload.py).
#
# VYN_PAYLOAD_FILE (cache) names another payload archive to embed as
# "BIGVYNLITE" instead (the shipped product); the game pack stays the demo's
# unless VYN_GAME_PACK_FILE names one.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(VYN_7ZZ 7zz REQUIRED)
set(VYN_PAYLOAD_FILE "" CACHE FILEPATH "Payload archive to embed as BIGVYNLITE (default: the demo payload)")
set(VYN_GAME_PACK_FILE "" CACHE FILEPATH "Game pack zip to embed as BIGVYNRCLITE (default: the demo game pack)")

set(demo_dir ${CMAKE_SOURCE_DIR}/src/resources/demo_payload)
set(demo_out ${CMAKE_BINARY_DIR}/demo_payload)
file(GLOB_RECURSE demo_data CONFIGURE_DEPENDS ${demo_dir}/data/*)
set(demo_programs standin_player standin_console standin_multideck standin_vtquit64
    standin_vtquit32 standin_vm_handle standin_unload standin_elvrun standin_engine_setup
    VynPackBare)
set(demo_outputs ${demo_out}/demo_payload.7z ${demo_out}/demo_payload.manifest
    ${demo_out}/demo_payload_bzip2.7z ${demo_out}/base7-disk-update
    ${demo_out}/base7-disk-update.manifest ${demo_out}/gamepack.zip)
add_custom_command(OUTPUT ${demo_outputs}
  COMMAND ${VYN_DATED} PATH=$ENV{PATH} ${Python3_EXECUTABLE}
          ${demo_dir}/make_demo_payload.py --bin ${CMAKE_BINARY_DIR}/bin
          --vynpack $<TARGET_FILE:VynPackBare> --data ${demo_dir}/data --out ${demo_out}
  DEPENDS ${demo_dir}/make_demo_payload.py ${demo_data} ${demo_programs}
          ${CMAKE_BINARY_DIR}/bin/7za.exe
  COMMENT "Packing the demo payload with 7zz"
  VERBATIM)
add_custom_target(demo_payload DEPENDS ${demo_outputs})

set(VYN_EMBEDDED_PAYLOAD ${demo_out}/demo_payload.7z)
if(VYN_PAYLOAD_FILE)
  set(VYN_EMBEDDED_PAYLOAD ${VYN_PAYLOAD_FILE})
endif()
set(VYN_EMBEDDED_GAME_PACK ${demo_out}/gamepack.zip)
if(VYN_GAME_PACK_FILE)
  set(VYN_EMBEDDED_GAME_PACK ${VYN_GAME_PACK_FILE})
endif()
file(WRITE ${CMAKE_BINARY_DIR}/gen/payload.rc.tmp
  "// The product payload and the game pack VynPack.exe carries.\n"
  "BIGVYNLITE APP \"${VYN_EMBEDDED_PAYLOAD}\"\n"
  "BIGVYNRCLITE APP \"${VYN_EMBEDDED_GAME_PACK}\"\n")
configure_file(${CMAKE_BINARY_DIR}/gen/payload.rc.tmp ${CMAKE_BINARY_DIR}/gen/payload.rc COPYONLY)

# vyn_add_payload(target): embeds the payload and the game pack in |target|.
function(vyn_add_payload target)
  set(rc ${CMAKE_BINARY_DIR}/gen/payload.rc)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
                              "${VYN_EMBEDDED_PAYLOAD};${VYN_EMBEDDED_GAME_PACK}")
  add_dependencies(${target} demo_payload)
endfunction()
