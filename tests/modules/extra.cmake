# The module tests link the interface library's objects (the modules' window
# parts) and the configuration tests' machine with its printers.
target_sources(zelp_modules_tests PRIVATE $<TARGET_OBJECTS:zelpuiobjects>
               ${PROJECT_SOURCE_DIR}/tests/config/config_fixture.cpp)
add_dependencies(zelp_modules_tests zelpresources)
