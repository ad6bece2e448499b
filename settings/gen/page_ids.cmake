# The typed page, control and control-kind ids (settings/page_ids.h) from
# settings/data/pages.tsv, controls.tsv and control_kinds.tsv.
# Made when the build is configured, so that every library and program sees the
# header before it compiles; a change of the data or the generator configures again.
set(ZELP_PAGE_IDS_HEADER ${PROJECT_BINARY_DIR}/generated/settings/page_ids.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/data/pages.tsv ${CMAKE_CURRENT_SOURCE_DIR}/data/controls.tsv
             ${CMAKE_CURRENT_SOURCE_DIR}/data/control_kinds.tsv
             ${CMAKE_CURRENT_SOURCE_DIR}/gen/page_ids.py
             ${CMAKE_CURRENT_SOURCE_DIR}/gen/items.py)
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/page_ids.py
          --data ${CMAKE_CURRENT_SOURCE_DIR}/data --out ${ZELP_PAGE_IDS_HEADER}
  RESULT_VARIABLE ZELP_PAGE_IDS_RESULT
  ERROR_VARIABLE ZELP_PAGE_IDS_ERROR)
if(NOT ZELP_PAGE_IDS_RESULT EQUAL 0)
  message(FATAL_ERROR "Generating the page, control and kind ids failed:\n${ZELP_PAGE_IDS_ERROR}")
endif()
