# The kind data of the pages' controls (step and list data), built beside the
# model fix-up that attaches it.
set(ZELP_KIND_DATA_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ui_kind_data_generated.cpp)
add_custom_command(
  OUTPUT ${ZELP_KIND_DATA_OUTPUT}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/uicommon/gen/kind_data.py
          ${PROJECT_SOURCE_DIR}/settings/data ${PROJECT_SOURCE_DIR}/ui/data ${ZELP_KIND_DATA_OUTPUT}
  DEPENDS ${PROJECT_SOURCE_DIR}/uicommon/gen/kind_data.py ${PROJECT_SOURCE_DIR}/settings/gen/vocab.py ${PROJECT_SOURCE_DIR}/settings/gen/table_reader.py
          ${PROJECT_SOURCE_DIR}/settings/gen/page_ids.py
          ${PROJECT_SOURCE_DIR}/ui/data/kind_steps.tsv ${PROJECT_SOURCE_DIR}/ui/data/kind_lists.tsv
          ${PROJECT_SOURCE_DIR}/settings/data/pages.tsv ${PROJECT_SOURCE_DIR}/settings/data/controls.tsv
          ${PROJECT_SOURCE_DIR}/settings/data/control_kinds.tsv
          ${PROJECT_SOURCE_DIR}/settings/data/control_extras.tsv
  COMMENT "Generating the kind data of the pages' controls"
  VERBATIM)
list(APPEND ZELP_SETTINGS_GENERATED ${ZELP_KIND_DATA_OUTPUT})
