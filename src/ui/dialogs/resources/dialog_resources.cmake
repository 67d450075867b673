# The dialogs' window descriptions ("UICANNOTDOWN", "UIQUITWINDOW",
# "UIAGREEMENT", "UICONTENT" per language) are written from one layout per
# dialog and the language texts by make_dialog_descriptions.py when CMake
# configures; an edited script, text table or licence text reconfigures.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(vyn_dialog_res_src ${CMAKE_CURRENT_LIST_DIR})
set(vyn_dialog_res_dir ${CMAKE_BINARY_DIR}/gen/dialogs)
file(GLOB vyn_dialog_res_inputs CONFIGURE_DEPENDS ${vyn_dialog_res_src}/*.py ${vyn_dialog_res_src}/*.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vyn_dialog_res_inputs})
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${vyn_dialog_res_src}/make_dialog_descriptions.py ${vyn_dialog_res_dir}
  RESULT_VARIABLE vyn_dialog_res_result)
if(NOT vyn_dialog_res_result EQUAL 0)
  message(FATAL_ERROR "make_dialog_descriptions.py failed: ${vyn_dialog_res_result}")
endif()
file(GLOB vyn_dialog_res_files ${vyn_dialog_res_dir}/*.xml)
set(VYN_DIALOG_RC ${vyn_dialog_res_dir}/dialogs.rc CACHE INTERNAL "")
set(VYN_DIALOG_RES_FILES ${vyn_dialog_res_files} CACHE INTERNAL "")

# vyn_add_dialog_resources(target): embeds the dialogs' descriptions in |target|.
function(vyn_add_dialog_resources target)
  target_sources(${target} PRIVATE ${VYN_DIALOG_RC})
  set_source_files_properties(${VYN_DIALOG_RC} PROPERTIES OBJECT_DEPENDS "${VYN_DIALOG_RES_FILES}")
endfunction()
