# Editor sources and the resources it embeds.
set(HALCYRA_EDITOR_SOURCES
  editor/BotController.cpp
  editor/ChatBot.cpp
  editor/ChatLog.cpp
  editor/Conversation.cpp
  editor/EditorMenus.cpp
  editor/HalcyraEditor.cpp
  editor/HalcyraLookAndFeel.cpp
  editor/MoodStrip.cpp
  editor/Preferences.cpp
  editor/PresetMenu.cpp
  editor/SnakeGame.cpp
  editor/WebLauncher.cpp)
set(HALCYRA_RESOURCES)
