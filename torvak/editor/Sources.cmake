# Editor sources and the resources it embeds.
set(TORVAK_EDITOR_SOURCES
  editor/TorvakEditor.cpp)
set(TORVAK_RESOURCES)
