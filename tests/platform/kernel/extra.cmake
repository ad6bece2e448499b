# A library that the module tests install into their machine under a ".DLL" name.
add_library(zelp_platform_fixture MODULE ${CMAKE_CURRENT_LIST_DIR}/fixture_module.cpp)
target_include_directories(zelp_platform_fixture PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(zelp_platform_fixture PRIVATE zelpplatform)
set_target_properties(zelp_platform_fixture PROPERTIES CXX_VISIBILITY_PRESET hidden)
zelp_warnings(zelp_platform_fixture)
add_dependencies(zelp_platform_kernel_tests zelp_platform_fixture)
