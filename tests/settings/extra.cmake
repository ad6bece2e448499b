# The merge tests run on the configuration tests' machine (a local printer
# and a connection to a print server's printer).
target_sources(zelp_settings_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/config/config_fixture.cpp)
