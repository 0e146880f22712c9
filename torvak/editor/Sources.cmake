# Editor sources and the resources it embeds.
set(TORVAK_EDITOR_SOURCES
  editor/TorvakControls.cpp
  editor/TorvakDrawing.cpp
  editor/TorvakEditor.cpp
  editor/TorvakPainting.cpp
  editor/TorvakPedalView.cpp
  editor/TorvakPresetMenu.cpp)
set(TORVAK_RESOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../resources/floor.jpg)
