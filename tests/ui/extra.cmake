# The interface tests link the interface library's objects and load the
# resource modules the build makes.
target_sources(zelp_ui_tests PRIVATE $<TARGET_OBJECTS:zelpuiobjects>)
add_dependencies(zelp_ui_tests zelpresources)
