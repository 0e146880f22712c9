# Editor sources and the resources it embeds.
set(HALCYRA_EDITOR_SOURCES
  editor/HalcyraEditor.cpp)
set(HALCYRA_RESOURCES)
