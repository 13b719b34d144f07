# Tests of shortcuts, Program Manager groups and starting programs, through the built
# setup-engine with the end-to-end harness; links are read back with lnkinfo.
target_sources(config_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LaunchCommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramGroupsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutsTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/shell/ShellTestSupport.cpp)
