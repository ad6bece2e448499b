# The module tests drive the window parts of the modules too: they link the
# interface library's objects and load the resource modules the build makes;
# the chapter tests use the configuration tests' machine with its printers.
target_sources(zelp_modules_tests PRIVATE $<TARGET_OBJECTS:zelpuiobjects> $<TARGET_OBJECTS:zelpmoduledialogs>
               ${PROJECT_SOURCE_DIR}/tests/config/config_fixture.cpp)
add_dependencies(zelp_modules_tests zelpresources)
