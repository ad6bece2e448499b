# The installation tests run on the configuration tests' machine.
target_sources(zelp_install_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/config/config_fixture.cpp)
# The device-query and pull tests install the stand-ins of the bidirectional
# and device-management libraries into their machines.
add_dependencies(zelp_install_tests bdlib cfgbridg)
add_dependencies(zelp_install_tests kvtstest)
