# The install sequence's stages (payload, engine, image update, launch, game
# pack, firewall, the chain), added to vyn_stages; included by this folder's
# CMakeLists.txt.
target_sources(vyn_stages PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/engine_stage.cc
  ${CMAKE_CURRENT_LIST_DIR}/extraction_result.cc
  ${CMAKE_CURRENT_LIST_DIR}/firewall_stage.cc
  ${CMAKE_CURRENT_LIST_DIR}/game_pack_stage.cc
  ${CMAKE_CURRENT_LIST_DIR}/image_list_reply.cc
  ${CMAKE_CURRENT_LIST_DIR}/image_update_stage.cc
  ${CMAKE_CURRENT_LIST_DIR}/install_chain.cc
  ${CMAKE_CURRENT_LIST_DIR}/install_hooks.cc
  ${CMAKE_CURRENT_LIST_DIR}/launch_stage.cc
  ${CMAKE_CURRENT_LIST_DIR}/launch_text.cc
  ${CMAKE_CURRENT_LIST_DIR}/payload_stage.cc)
target_link_libraries(vyn_stages PUBLIC oleaut32)

# Pure texts: file-name parameters, console output, start command, the
# extraction-code table, the companion command lines, the image list reply.
vyn_add_test(install_text_unittests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/extraction_result_unittest.cc
  ${CMAKE_CURRENT_LIST_DIR}/image_list_reply_unittest.cc
  ${CMAKE_CURRENT_LIST_DIR}/launch_text_unittest.cc
  ${CMAKE_SOURCE_DIR}/src/installer/companion_commands_unittest.cc
  DEPS vyn_stages vyn::jsoncpp)

# The stages on real files, processes and the demo payload (shared product
# process names and registry: one at a time with the other stage tests).
vyn_add_test(install_stages_unittests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/install_stages_test_support.cc
  ${CMAKE_CURRENT_LIST_DIR}/payload_stage_unittest.cc
  ${CMAKE_CURRENT_LIST_DIR}/launch_stage_unittest.cc
  ${CMAKE_CURRENT_LIST_DIR}/image_update_stage_unittest.cc
  ${CMAKE_CURRENT_LIST_DIR}/game_pack_stage_unittest.cc
  ${CMAKE_CURRENT_LIST_DIR}/firewall_stage_unittest.cc
  ${CMAKE_CURRENT_LIST_DIR}/install_chain_unittest.cc
  DEPS vyn_stages vyn_stages_test_support vyn_util_test_support vyn_api_standin_client
  FIXTURES api_standin
  RESOURCE_LOCK vyn_product_state)
add_dependencies(install_stages_unittests standins carried_tools VynPack demo_payload vyn_test_child)
