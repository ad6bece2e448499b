# The installation tests run on the configuration tests' machine.
target_sources(zelp_install_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/config/config_fixture.cpp)
