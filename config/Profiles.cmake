# Profiles: in-memory INI and .cfg files, the profile table and the profile commands.
target_sources(config PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CfgFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SectionFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriteFileCommand.cpp)
target_link_libraries(config PUBLIC profile)
