# Tests of the profiles: in-memory files and the profile table directly, the commands
# through the built setup-engine with the end-to-end harness.
target_sources(config_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CfgFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileCommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileKillTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SectionFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriteFileCommandTest.cpp)
# Other areas may use the harness too; it goes into the binary once.
get_target_property(CONFIG_TEST_SOURCES config_tests SOURCES)
if(NOT "${PROJECT_SOURCE_DIR}/tests/e2e/EngineRun.cpp" IN_LIST CONFIG_TEST_SOURCES)
  target_sources(config_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/e2e/EngineRun.cpp
    ${PROJECT_SOURCE_DIR}/tests/e2e/ScriptCase.cpp)
  target_compile_definitions(config_tests PRIVATE SETUP_ENGINE_PATH="$<TARGET_FILE:setup-engine>")
  add_dependencies(config_tests setup-engine)
endif()
