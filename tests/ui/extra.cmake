# The interface tests link the interface library's objects and load the
# resource modules the build makes.
target_sources(zelp_ui_tests PRIVATE $<TARGET_OBJECTS:zelpuiobjects> $<TARGET_OBJECTS:zelpmoduledialogs>)
add_dependencies(zelp_ui_tests zelpresources)
# A module of pictures made by the generator from tests/ui/resources/.
# (build_paths.h names the same file for the tests.)
set(ZELP_UI_TEST_PICTURES ${PROJECT_BINARY_DIR}/tests/ZLPICTUS.DLL)
# (the generator reads every file of the folder: each one is a dependency)
file(GLOB ZELP_UI_TEST_PICTURE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/resources/*)
add_custom_command(
  OUTPUT ${ZELP_UI_TEST_PICTURES}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/ui/resources/gen/resources.py
          --language 0x0409 --out ${ZELP_UI_TEST_PICTURES} ${CMAKE_CURRENT_LIST_DIR}/resources
  DEPENDS ${PROJECT_SOURCE_DIR}/ui/resources/gen/resources.py
          ${ZELP_UI_TEST_PICTURE_SOURCES}
  COMMENT "Building the test pictures module"
  VERBATIM)
add_custom_target(zelp_ui_test_pictures DEPENDS ${ZELP_UI_TEST_PICTURES})
add_dependencies(zelp_ui_tests zelp_ui_test_pictures)
