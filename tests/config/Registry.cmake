# Tests of the registry commands: key objects and addresses directly, the commands through
# the built setup-engine with the end-to-end harness.
target_sources(config_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IpAddressTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryCommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryKeyTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/registry/MachineRegistry.cpp)
