# Editor sources: the window frame, its lists and pages, looks, and painting.
set(TAZZOLO_EDITOR_SOURCES
  editor/LinkOpener.cpp
  editor/NotesFile.cpp
  editor/NotesView.cpp
  editor/TazzoloEditor.cpp
  editor/TazzoloLists.cpp
  editor/TazzoloLookAndFeel.cpp
  editor/TazzoloPainting.cpp
  editor/TazzoloPalette.cpp
  editor/TazzoloRows.cpp
  editor/Theory.cpp)
