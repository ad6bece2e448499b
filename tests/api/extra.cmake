# The application-interface tests link the library's own objects.
target_sources(zelp_api_tests PRIVATE $<TARGET_OBJECTS:zelpexcobjects>)
add_dependencies(zelp_api_tests usacc)
