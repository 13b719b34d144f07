# Tests of shortcuts, Program Manager groups and starting programs, through the built
# setup-engine with the end-to-end harness; links are read back with lnkinfo.
target_sources(config_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LaunchCommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramGroupsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutsTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/shell/ShellTestSupport.cpp)
# Other areas may use the harness too; it goes into the binary once.
get_target_property(CONFIG_TEST_SOURCES config_tests SOURCES)
if(NOT "${PROJECT_SOURCE_DIR}/tests/e2e/EngineRun.cpp" IN_LIST CONFIG_TEST_SOURCES)
  target_sources(config_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/e2e/EngineRun.cpp
    ${PROJECT_SOURCE_DIR}/tests/e2e/ScriptCase.cpp)
  target_compile_definitions(config_tests PRIVATE SETUP_ENGINE_PATH="$<TARGET_FILE:setup-engine>")
  add_dependencies(config_tests setup-engine)
endif()
