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
