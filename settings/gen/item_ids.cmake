# The typed setting and status item ids and item sets (settings/item_ids.h)
# from settings/data/items.tsv, item_sets.tsv and status_items.tsv.
# Made when the build is configured, so that every library and program sees the
# header before it compiles; a change of the data or the generator configures again.
set(ZELP_ITEM_IDS_HEADER ${PROJECT_BINARY_DIR}/generated/settings/item_ids.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/data/items.tsv ${CMAKE_CURRENT_SOURCE_DIR}/data/item_sets.tsv
             ${CMAKE_CURRENT_SOURCE_DIR}/data/status_items.tsv
             ${CMAKE_CURRENT_SOURCE_DIR}/gen/item_ids.py
             ${CMAKE_CURRENT_SOURCE_DIR}/gen/items.py)
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/item_ids.py
          --data ${CMAKE_CURRENT_SOURCE_DIR}/data --out ${ZELP_ITEM_IDS_HEADER}
  RESULT_VARIABLE ZELP_ITEM_IDS_RESULT
  ERROR_VARIABLE ZELP_ITEM_IDS_ERROR)
if(NOT ZELP_ITEM_IDS_RESULT EQUAL 0)
  message(FATAL_ERROR "Generating the setting item ids failed:\n${ZELP_ITEM_IDS_ERROR}")
endif()
