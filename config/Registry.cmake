# Registry: the key objects, the table of named keys and the registry commands.
target_sources(config PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IpAddress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryKeyTable.cpp)
target_link_libraries(config PUBLIC registry)
