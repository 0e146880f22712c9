# Editor sources and the resources it embeds.
set(HALCYRA_EDITOR_SOURCES
  editor/ChatBot.cpp
  editor/HalcyraEditor.cpp
  editor/HalcyraLookAndFeel.cpp
  editor/SnakeGame.cpp
  editor/WebLauncher.cpp)
set(HALCYRA_RESOURCES)
