# The module tests drive the window parts of the modules too: they link the
# interface library's objects and load the resource modules the build makes.
target_sources(zelp_modules_tests PRIVATE $<TARGET_OBJECTS:zelpuiobjects>)
add_dependencies(zelp_modules_tests zelpresources)
