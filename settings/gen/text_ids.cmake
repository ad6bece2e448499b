# The typed string ids (settings/text_ids.h) from the string statements of
# ui/resources/ and the text tables of ui/resources/texts/, which the page
# templates add to the string table (ui/gen/texts.py reads them).
file(GLOB ZELP_TEXT_ID_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/ui/resources/us/*.txt ${PROJECT_SOURCE_DIR}/ui/resources/jp/*.txt
     ${PROJECT_SOURCE_DIR}/ui/resources/common/*.txt ${PROJECT_SOURCE_DIR}/ui/resources/texts/*.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZELP_TEXT_ID_SOURCES}
             ${PROJECT_SOURCE_DIR}/ui/gen/texts.py)
zelp_generate_at_configure(
  WHAT "the string ids"
  SCRIPT text_ids.py
  HEADER settings/text_ids.h
  DATA items.tsv item_value_maps.tsv pages.tsv controls.tsv control_extras.tsv symbols.tsv)
