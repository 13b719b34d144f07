# Shell: Program Manager groups, shortcuts and starting programs.
target_sources(config PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LaunchCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramGroups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Shortcuts.cpp)
target_link_libraries(config PUBLIC shell)
