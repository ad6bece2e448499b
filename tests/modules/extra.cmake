# The module tests link the interface library's objects: the window parts
# of the modules and the page engine they answer.
target_sources(zelp_modules_tests PRIVATE $<TARGET_OBJECTS:zelpuiobjects>)
add_dependencies(zelp_modules_tests zelpresources)
